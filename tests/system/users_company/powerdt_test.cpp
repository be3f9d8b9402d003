// The rights rows: who may write them, the replacement of a row in one
// transaction, and the trimmed key of Delete.
#include "users_company_db.h"

namespace users_company_test {
namespace {

class Powerdt : public Db {
 protected:
  void SetUp() override {
    Db::SetUp();
    CreateTables({"USERALL", "POWERDT"});
    User("H1", "admin");
    User("H2", "clerk");
    User("H3", "adder");
    User("H4", "changer");
    Grant("H1", "SYS0014", "11111111");
    Grant("H3", "SYS0014", "01000000");  // may insert, not update or delete
    Grant("H4", "SYS0014", "01110000");
    Grant("H2", "MPS015MPS", "10000000");
  }
  // Insert of the row (user, program) with L0..L7 all `flag`.
  float Insert(const ObjectPtr& p, const char* user, const char* prog, int flag, const char* arg_user = nullptr,
               const char* arg_prog = nullptr) {
    auto names = Names({"HDUSERID", "PROGNO"});
    auto values = Values({Variant(user), Variant(prog)});
    for (const char* l : {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"}) {
      names->Add(Variant(l));
      values->Add(Variant(flag));
    }
    Args a{Variant(arg_user ? arg_user : user), Variant(arg_prog ? arg_prog : prog), Variant(names), Variant(values)};
    return p->Call("Insert", a).ToSingle();
  }
  int32_t Flag(const char* user, const char* prog) {
    const Variant v = Scalar(std::string("Select L2 From POWERDT Where HDUSERID='") + user + "' And PROGNO='" + prog + "'");
    return v.IsNull() ? -1 : v.ToLong();
  }
};

TEST_P(Powerdt, WritesNeedTheUsersRights) {
  struct Case { const char* caller; const char* user; const char* prog; float result; int32_t flag_after; } cases[] = {
      {"clerk", "H2", "SYS0014", 0, -1},        // granting oneself the users' rights: refused
      {"clerk", "H2", "MPS015MPS", 0, 0},        // raising one's own row: refused, row kept
      {"adder", "H2", "STK026CHECK", 100, 1},    // a new row: the insert right
      {"adder", "H2", "MPS015MPS", 0, 0},        // replacing a row is an update
      {"changer", "H2", "MPS015MPS", 100, 1},
      {"admin", "H3", "SYS0014", 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caller) + " " + c.user + " " + c.prog);
    auto p = Make("Kernwal.CPowerdt", c.caller);
    EXPECT_EQ(Insert(p, c.user, c.prog, 1), c.result);
    EXPECT_EQ(Err(p), c.result == 100 ? 0 : 10000016);
    EXPECT_EQ(Flag(c.user, c.prog), c.flag_after);
  }
  auto clerk = Make("Kernwal.CPowerdt", "clerk");
  Args d{Variant("H2"), Variant("MPS015MPS")};
  EXPECT_EQ(clerk->Call("Delete", d).ToSingle(), 0);
  EXPECT_EQ(Err(clerk), 10000016);
  EXPECT_EQ(Count("POWERDT", "HDUSERID='H2' And PROGNO='MPS015MPS'"), 1);
}

TEST_P(Powerdt, InsertReplacesInOneTransaction) {
  auto p = Make("Kernwal.CPowerdt", "admin");
  // The collections name another pair than the arguments: the arguments'
  // row goes, the collections' row comes.
  EXPECT_EQ(Insert(p, "H2", "STK026CHECK", 1, "H2", "MPS015MPS"), 100);
  EXPECT_EQ(Flag("H2", "MPS015MPS"), -1);
  EXPECT_EQ(Flag("H2", "STK026CHECK"), 1);
  // A new row that the database refuses (its pair exists) keeps the row the
  // arguments named.
  Grant("H2", "PO010PO", "10000000");
  EXPECT_EQ(Insert(p, "H2", "STK026CHECK", 0, "H2", "PO010PO"), 0);
  EXPECT_EQ(Err(p), static_cast<float>(data::kDbConstraint));
  EXPECT_EQ(Count("POWERDT", "HDUSERID='H2' And PROGNO='PO010PO'"), 1);
  EXPECT_EQ(Flag("H2", "STK026CHECK"), 1);

  Args bad{Variant("H2"), Variant("X"), Variant(Names({"HDUSERID", "PROGNO"})), Variant(Values({Variant("H2")}))};
  EXPECT_EQ(p->Call("Insert", bad).ToSingle(), 0);
  EXPECT_EQ(Err(p), 10000002);
}

TEST_P(Powerdt, ReadAndTrimmedDelete) {
  auto p = Make("Kernwal.CPowerdt", "clerk");
  p->Let("HDUserID", Variant("ignored"));
  auto names = Names({});
  Args r{Variant("H2"), Variant("MPS015MPS"), Variant(names), Variant(Values({}))};
  EXPECT_EQ(p->Call("Read", r).ToSingle(), 100);
  EXPECT_EQ(Err(p), 0);
  EXPECT_EQ(names->Count(), 11);
  Args none{Variant("H2"), Variant("NOPE"), Variant(names), Variant(Values({}))};
  EXPECT_EQ(p->Call("Read", none).ToSingle(), 100);
  EXPECT_EQ(Err(p), 10000003);
  EXPECT_EQ(names->Count(), 11);

  auto admin = Make("Kernwal.CPowerdt", "admin");
  Args d{Variant("  H2 "), Variant("MPS015MPS")};
  EXPECT_EQ(admin->Call("Delete", d).ToSingle(), 100);
  EXPECT_EQ(d.values[0].ToString(), "H2");
  EXPECT_EQ(Count("POWERDT", "HDUSERID='H2'"), 0);
  Args again{Variant("H2"), Variant("MPS015MPS")};
  EXPECT_EQ(admin->Call("Delete", again).ToSingle(), 100);
}

INSTANTIATE_TEST_SUITE_P(Db, Powerdt, test::Backends(), test::BackendName);

}  // namespace
}  // namespace users_company_test
