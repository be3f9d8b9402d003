// Every operation of every creatable class, called with Null, Empty and a
// text that is no number in each argument (the others plain texts, or all
// collections): it returns, never raises, and what it returns is of its
// result's kind; a status result of 0 and a missing recordset come with
// ErrNumber set. The database has every table and a user with every right,
// so that calls get past the rights test to their own steps.
//
// Not called: the shared services the system lets fail as errors
// (CSystem.GetLastUprice, CSystem.GetAvgUprice, CPowerCheck.GetCurrencyRate,
// CCOMRP.GetUPropIsCount), and the classes without error properties: the
// catalogs and the member-less classes, which have no operations, and the
// find and filter dialogs, whose Show needs a display and whose
// registrations fill the dialog's form.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "all_classes.h"
#include "business_db.h"

namespace erp::test {
namespace {

const std::set<std::string> kUntrapped = {"Kernwal.CSystem.GetLastUprice", "Kernwal.CSystem.GetAvgUprice",
                                          "Kernwal.CPowerCheck.GetCurrencyRate", "Velmora.CCOMRP.GetUPropIsCount"};
const std::set<std::string> kWithoutErrors = {"Gantor.CPToolASS", "Kernwal.CTrackInfo", "Kernwal.CTrkSetting",
                                              "Quiran.CFilter",   "Quiran.CFind",       "Quiran.CLimitFind",
                                              "Tessaly.CPartF",   "Tessaly.ErrMsg"};
// Results of 0 or Nothing that are answers, not failures, and so come
// without an error: a stub that never has a recordset; a cipher given no
// text, or a text too short to hold one, leaves it as it is; the BOM cost
// summary of an order without a header or lines is no recordset.
const std::set<std::string> kAnswerWithoutError = {"Hodrin.CStkrptFuns.GetCheckBalance", "Kernwal.CSystem.EnSecret",
                                                   "Kernwal.CSystem.UnSecret", "Gantor.CMOTranDT.MFBomCostSum"};

const char* const kPrograms[] = {
    "CO01COHD",    "CO02CONOTE",    "CO05ADDRESS",  "CO05CUSTOMER", "CO05SELLER",  "CO06COTYPE",  "ENG001PARTP",
    "ENG002BOM",   "ENG003ROUTE",   "ENG005PREF",   "ENG016CATES",  "ENG016COLOR", "ENG016UNITS", "ENG016URATE",
    "MPS015MPS",   "MPS016DPLAN",   "MPS020MO",     "MPS021ISSNOTE", "MPS030SO",   "MPS090SUBCS", "MPS091PLAN",
    "MPS092SO",    "PO010PO",       "PO090BUYERS",  "PO091SUPP",    "STK010POREV", "STK011PORTN", "STK020MISS",
    "STK020MISSRPL", "STK020MISSSO", "STK021RTN1",  "STK021RTNSO",  "STK022REVMO", "STK022REVSO", "STK024LEND",
    "STK024MRPL",  "STK026CHECK",   "STK027CLOSE",  "STK028ADDR",   "STK030SHIP",  "STK030SHIPN", "STK031RTN",
    "STK032USER",  "STK050PCOST",   "SYS0014",      "SYS0021",      "SYS0022",     "SYS0023",     "SYS0044",
    "1",           "abc"};

constexpr size_t kArgs = 12;  // more than any operation takes

struct Hostile {
  const char* name;
  Variant value;
};

class HostileArguments : public BusinessDb {
 protected:
  void SetUp() override {
    BusinessDb::SetUp();
    for (const auto& t : schema::Get().tables) CreateTable(t);
    GrantAll();
  }
  // The user and the rights, again after a call that cleared the database.
  void GrantAll() {
    Sql("Delete From POWERDT");
    Sql("Delete From USERALL");
    AddUser("H1", "u1");
    for (const char* p : kPrograms) Grant("H1", p, "11111111");
  }

  // One call; a failure names the operation and the arguments.
  void Check(const std::string& id, const Member& m, const MemberTable& t, std::vector<Variant> args,
             const std::string& how) {
    const std::string op = id + "." + m.name;
    ObjectPtr o = MakeWithSettings(id, cs_, "u1");
    Args a(std::move(args));
    Variant r;
    try {
      r = o->Call(m.name, a);
    } catch (const RuntimeError& e) {
      ADD_FAILURE() << op << " " << how << ": raised " << e.number() << " " << e.description();
      return;
    } catch (const std::exception& e) {
      ADD_FAILURE() << op << " " << how << ": raised " << e.what();
      return;
    }
    if (m.name == "ClearDB") GrantAll();
    const Variant& failure = t.FailureOf(m);
    const float err = Err(o);
    if (failure.IsObject()) {
      EXPECT_TRUE(r.IsObject()) << op << " " << how << ": returned " << r.TypeName();
      if (IsNothing(r) && !kAnswerWithoutError.count(op)) {
        EXPECT_NE(err, 0) << op << " " << how << ": Nothing, no error";
      }
    } else if (!failure.IsEmpty()) {
      EXPECT_EQ(r.type(), failure.type()) << op << " " << how << ": returned " << r.TypeName();
      if (failure == Variant(0.0f) && r == failure && !kAnswerWithoutError.count(op)) {
        EXPECT_NE(err, 0) << op << " " << how << ": 0, no error";
      }
    }
  }
};

TEST_P(HostileArguments, EveryOperationReturnsAndReports) {
  const Hostile hostile[] = {{"Null", Variant::Null()}, {"Empty", Variant()}, {"'abc'", Variant("abc")}};
  std::set<std::string> untrapped, without_errors;
  for (const auto& id : AllProgIds()) {
    ObjectPtr probe = CreateObject(id);
    const MemberTable* t = probe->Members();
    if (!t || !t->Find("ErrNumber")) {
      without_errors.insert(id);
      continue;
    }
    EXPECT_TRUE(t->trap) << id << " reports errors and has no trap";
    for (const auto& m : t->members()) {
      if (!m.is_method) continue;
      if (m.untrapped) {
        untrapped.insert(id + "." + m.name);
        continue;
      }
      for (const auto& h : hostile) {
        Check(id, m, *t, std::vector<Variant>(kArgs, h.value), std::string("all ") + h.name);
        for (size_t i = 0; i < kArgs; ++i) {
          std::vector<Variant> texts(kArgs, Variant("1"));
          texts[i] = h.value;
          Check(id, m, *t, texts, std::string(h.name) + " at " + std::to_string(i + 1) + ", texts elsewhere");
          std::vector<Variant> lists;
          for (size_t k = 0; k < kArgs; ++k) lists.push_back(k == i ? h.value : Variant(Collection::New()));
          Check(id, m, *t, lists, std::string(h.name) + " at " + std::to_string(i + 1) + ", collections elsewhere");
        }
      }
    }
  }
  EXPECT_EQ(untrapped, kUntrapped);
  EXPECT_EQ(without_errors, kWithoutErrors);
}

INSTANTIATE_TEST_SUITE_P(Db, HostileArguments, Backends(), BackendName);

}  // namespace
}  // namespace erp::test
