// The operations that hand back a recordset: whatever makes them fail (the
// database out of reach, a key that is Null, a query that does not run),
// they return Nothing, never Empty, so that a client's `Set rs = o.Op(...)`
// reads ErrNumber instead of stopping.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "all_classes.h"
#include "business_db.h"

namespace erp::test {
namespace {

struct Op {
  const char* progid;
  const char* member;
  std::vector<Variant> args;   // a call that works on a reachable database
  const char* bad_query = "";  // a text argument 0 that does not run, when the operation takes one
  bool reports = true;         // false: fails without an error (no recordset, whatever the text)
  size_t bad_at = 0;           // the argument that takes Null and a collection
  bool null_is_blank = false;  // Null there reads as an empty key (no failure)
};

const std::vector<Op>& RecordsetOps() {
  static const std::vector<Op> ops = {
      {"Gantor.CMOTranDT", "MOTranDTRecs", {Variant("CO1")}},
      {"Gantor.CMOTranDT", "MFBomCostSum", {Variant("CO1")}},
      {"Gantor.CMOTranDT", "FetchMOMateCostSum", {Variant("CO1")}},
      {"Gantor.CMOTranDT", "FetchRouteProgress", {Variant("CO1"), Variant("P1")}},
      {"Gantor.CMOTranDT", "FetchMOTranDT", {Variant("CO1"), Variant(int16_t{1})}},
      {"Gantor.CMOTranDT", "DailyProdSum", {Variant("1=1")}, "NOPE(("},
      {"Gantor.CMRP", "CheckMRP", {Variant("P1")}},
      {"Gantor.CMRP", "CalcMRP", {}},
      {"Gantor.CProductionDt", "FetchProdRecDt", {Variant("SELECT * FROM MRECPDT")}, "SELECT NOPE FROM NOWHERE"},
      {"Gantor.CProductionDt", "GetPieceSalary", {Variant(""), Variant("2024/01/01"), Variant("2024/01/31")},
       "NOPE((", true, 1},
      {"Gantor.CProdDTTtl", "FetchProdRecTtl", {Variant("SELECT * FROM MRECPDT")}, "SELECT NOPE FROM NOWHERE"},
      {"Gantor.CSOHD", "FetchMOMRP", {Variant("MO1")}, "", true, 0, true},
      {"Hodrin.CStkrptFuns", "GetCheckBalance", {Variant("SELECT 1")}, "", false},
      {"Kernwal.CSystem", "ReadSet3", {Variant("SELECT * FROM PARTS")}, "SELECT NOPE FROM NOWHERE"},
      {"Velmora.CCOMRP", "FetchCOMRP", {Variant("CO1")}},
      {"Velmora.CCOMRP", "COTranDTRecs", {Variant("CO1")}},
  };
  return ops;
}

class RecordsetFailure : public BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    for (const auto& t : schema::Get().tables) CreateTable(t);
  }

  // One failing call: the result is Nothing and the error is reported.
  void ExpectNothing(const Op& op, const std::string& cs, std::vector<Variant> args, const std::string& why) {
    ObjectPtr o = MakeWithSettings(op.progid, cs, "u1");
    Args a(std::move(args));
    Variant r;
    try {
      r = o->Call(op.member, a);
    } catch (const RuntimeError& e) {
      ADD_FAILURE() << op.progid << "." << op.member << " " << why << ": raised " << e.number() << " "
                    << e.description();
      return;
    }
    EXPECT_TRUE(IsNothing(r)) << op.progid << "." << op.member << " " << why << ": returned " << r.TypeName();
    if (op.reports) {
      EXPECT_NE(Err(o), 0) << op.progid << "." << op.member << " " << why;
    }
  }
};

TEST_P(RecordsetFailure, EveryRecordsetOperationFailsWithNothing) {
  const std::string unreachable = "Provider=SQLite;Data Source=/nonexistent-folder/erp.db";
  for (const auto& op : RecordsetOps()) {
    ExpectNothing(op, unreachable, op.args, "on a database out of reach");
    if (!op.args.empty()) {
      for (const Variant& bad : {Variant::Null(), Variant(Collection::New())}) {
        if (bad.IsNull() && op.null_is_blank) continue;
        std::vector<Variant> args = op.args;
        args[op.bad_at] = bad;
        ExpectNothing(op, cs_, args, "with argument " + std::to_string(op.bad_at + 1) + " " + bad.TypeName());
      }
    }
    if (*op.bad_query) {
      std::vector<Variant> args = op.args;
      args[0] = Variant(op.bad_query);
      ExpectNothing(op, cs_, args, std::string("with '") + op.bad_query + "'");
    }
  }
}

// The table above is every operation whose failure value is an object:
// what each class declares to the late-bound call agrees with it.
TEST_P(RecordsetFailure, TheTableHoldsEveryOperationThatFailsWithAnObject) {
  std::set<std::string> listed, declared;
  for (const auto& op : RecordsetOps()) listed.insert(std::string(op.progid) + "." + op.member);
  for (const auto& id : AllProgIds()) {
    ObjectPtr o = CreateObject(id);
    const MemberTable* t = o->Members();
    if (!t || !t->trap) continue;
    for (const auto& m : t->members())
      if (m.is_method && t->FailureOf(m).IsObject()) declared.insert(id + "." + m.name);
  }
  EXPECT_EQ(declared, listed);
}

INSTANTIATE_TEST_SUITE_P(Db, RecordsetFailure, Backends(), BackendName);

}  // namespace
}  // namespace erp::test
