// The user accounts as a client keeps them: Read with the department name,
// Insert with and without the creator's rights, Delete with the rights rows,
// and who may change which columns through UpdatePSW.
#include <vector>

#include "erp/vb.h"
#include "users_company_db.h"

namespace users_company_test {
namespace {

class Users : public Db {
 protected:
  void SetUp() override {
    Db::SetUp();
    CreateTables({"USERALL", "POWERDT", "DEPARTS"});
    User("H1", "boss");
    User("H2", "clerk", "boss");
    User("H3", "temp");
  }
  float Insert(const ObjectPtr& u, const char* login, const char* key, Variant paste = Variant::Missing()) {
    Args a{Variant(login), Variant(Names({"HDUSERID", "USERID", "ADDBY"})),
           Variant(Values({Variant(key), Variant(login), Variant("boss")})), paste};
    return u->Call("Insert", a).ToSingle();
  }
};

TEST_P(Users, ReadJoinsTheDepartmentName) {
  Sql("Insert Into DEPARTS (DEPTNO, DEPTNM) Values ('D1', 'Stores')");
  Sql("Update USERALL Set DEPTNO='D1' Where HDUSERID='H1'");
  Sql("Update USERALL Set DEPTNO='NONE' Where HDUSERID='H2'");
  auto u = Make("Kernwal.cUsers", "boss");
  struct Case { const char* login; Variant deptnm; } cases[] = {{"boss", Variant("Stores")}, {"clerk", kNull}};
  for (const auto& c : cases) {
    auto names = Names({"KEEP"});
    auto values = Values({Variant(1)});
    Args a{Variant(c.login), Variant(names), Variant(values)};
    EXPECT_EQ(u->Call("Read", a).ToSingle(), 100);
    EXPECT_EQ(Err(u), 0);
    ASSERT_EQ(names->Count(), 1 + 8 + 1);  // what was there, the USERALL columns, DEPTNM
    EXPECT_EQ(names->at(1).ToString(), "HDUSERID");
    EXPECT_EQ(names->at(9).ToString(), "DEPTNM");
    EXPECT_EQ(values->at(9), c.deptnm) << c.login;
  }
  auto names = Names({});
  Args missing{Variant("nobody"), Variant(names), Variant(Values({}))};
  EXPECT_EQ(u->Call("Read", missing).ToSingle(), 100);
  EXPECT_EQ(Err(u), 10000003);
  EXPECT_EQ(names->Count(), 0);
}

TEST_P(Users, InsertRefusals) {
  Grant("H1", "SYS0014", "01000000");
  Grant("H2", "SYS0014", "10111111");  // everything but the insert flag
  struct Case { const char* caller; const char* login; const char* key; float result; float err; } cases[] = {
      {"temp", "new1", "H9", 0, 10000016},   // no rights row
      {"clerk", "new1", "H9", 0, 10000016},  // row without the insert flag
      {"boss", "clerk", "H9", 0, 10000004},  // login name taken, key free
      {"boss", "new1", "H9", 100, 0},
  };
  for (const auto& c : cases) {
    auto u = Make("Kernwal.cUsers", c.caller);
    EXPECT_EQ(Insert(u, c.login, c.key), c.result) << c.caller << " " << c.login;
    EXPECT_EQ(Err(u), c.err) << c.caller << " " << c.login;
  }
  EXPECT_EQ(Count("USERALL", "HDUSERID='H9'"), 1);
  EXPECT_EQ(Count("POWERDT", "HDUSERID='H9'"), 0);  // no paste: the user row only
}

TEST_P(Users, InsertCopiesTheCreatorsRights) {
  Grant("H1", "SYS0014", "01000000");
  Grant("H1", "MPS015MPS", "10101010");
  Sql("Update POWERDT Set FILTEREXP='CUSTNO=''it''''s''' Where HDUSERID='H1' And PROGNO='MPS015MPS'");
  Grant("H2", "STK026CHECK", "11111111");  // another user's rights are not copied
  auto boss = Make("Kernwal.cUsers", "boss");
  EXPECT_EQ(Insert(boss, "new1", "H9", Variant(int16_t(1))), 100);
  EXPECT_EQ(Count("POWERDT", "HDUSERID='H9'"), 2);
  EXPECT_EQ(Scalar("Select L2 From POWERDT Where HDUSERID='H9' And PROGNO='MPS015MPS'").ToLong(), 1);
  EXPECT_EQ(Scalar("Select L1 From POWERDT Where HDUSERID='H9' And PROGNO='MPS015MPS'").ToLong(), 0);
  EXPECT_EQ(Scalar("Select FILTEREXP From POWERDT Where HDUSERID='H9' And PROGNO='MPS015MPS'").ToString(),
            "CUSTNO='it''s'");
  // A Null filter arrives as the empty text.
  EXPECT_EQ(Scalar("Select FILTEREXP From POWERDT Where HDUSERID='H9' And PROGNO='SYS0014'").ToString(), "");

}

TEST_P(Users, InsertIsOneTransaction) {
  Grant("H1", "SYS0014", "01000000");
  Grant("H1", "MPS015MPS", "11111111");
  Grant("H9", "MPS015MPS", "00000000");  // a stale row of the new key: the copy collides with it
  auto boss = Make("Kernwal.cUsers", "boss");
  EXPECT_EQ(Insert(boss, "new1", "H9", Variant(int16_t(1))), 0);
  EXPECT_EQ(Err(boss), static_cast<float>(data::kDbConstraint));
  EXPECT_EQ(Count("USERALL", "HDUSERID='H9'"), 0);
  EXPECT_EQ(Count("POWERDT", "HDUSERID='H9'"), 1);
}

TEST_P(Users, DeleteTakesTheRightsRowsAlong) {
  Grant("H1", "SYS0014", "00010000");
  Grant("H2", "SYS0014", "00000000");
  Grant("H2", "MPS015MPS", "11111111");
  Grant("H3", "MPS015MPS", "11111111");
  auto boss = Make("Kernwal.cUsers", "boss");
  EXPECT_EQ(boss->Call("Delete", {Variant("H2")}).ToSingle(), 100);
  EXPECT_EQ(Count("USERALL", "HDUSERID='H2'"), 0);
  EXPECT_EQ(Count("POWERDT", "HDUSERID='H2'"), 0);
  EXPECT_EQ(Count("POWERDT", "HDUSERID='H3'"), 1);
  EXPECT_EQ(boss->Call("Delete", {Variant("NOBODY")}).ToSingle(), 100);

  auto temp = Make("Kernwal.cUsers", "temp");
  EXPECT_EQ(temp->Call("Delete", {Variant("H1")}).ToSingle(), 0);
  EXPECT_EQ(Err(temp), 10000016);
  EXPECT_EQ(Count("USERALL", "HDUSERID='H1'"), 1);
}

TEST_P(Users, UpdateByInternalKey) {
  Grant("H1", "SYS0014", "01000000");  // owner only: boss added clerk
  auto boss = Make("Kernwal.cUsers", "boss");
  Args a{Variant("H2"), Variant(Names({"DEPTNO"})), Variant(Values({Variant("D9")}))};
  EXPECT_EQ(boss->Call("Update", a).ToSingle(), 100);
  EXPECT_EQ(Scalar("Select DEPTNO From USERALL Where HDUSERID='H2'").ToString(), "D9");
  Sql("Update USERALL Set ADDBY='someone' Where HDUSERID='H3'");
  Args b{Variant("H3"), Variant(Names({"DEPTNO"})), Variant(Values({Variant("D9")}))};
  EXPECT_EQ(boss->Call("Update", b).ToSingle(), 0);
  EXPECT_EQ(Err(boss), 10000016);
  // A key without a row: the owner rule does not refuse, nothing changes.
  Args none{Variant("NOPE"), Variant(Names({"DEPTNO"})), Variant(Values({Variant("D9")}))};
  EXPECT_EQ(boss->Call("Update", none).ToSingle(), 100);
  EXPECT_EQ(Err(boss), 0);
  EXPECT_EQ(Count("USERALL", "DEPTNO='D9'"), 1);
}

TEST_P(Users, UpdatePSWOwnPasswordOrTheUpdateRight) {
  Grant("H1", "SYS0014", "00100000");  // boss may update users
  Grant("H2", "SYS0014", "01000000");  // clerk: own rows only (clerk added nobody here)
  Sql("Update USERALL Set ADDBY='clerk' Where HDUSERID='H3'");
  Sql("Update USERALL Set ADDBY='root' Where HDUSERID='H1'");
  struct Case {
    const char* caller;
    const char* login;
    std::vector<const char*> names;
    float result;
    float err;
  } cases[] = {
      {"temp", "temp", {"PSW"}, 100, 0},                          // own password, no rights row at all
      {"temp", "temp", {"psw", "EDITBY", "EditDT"}, 100, 0},      // with the edit stamps
      {"temp", "temp", {"PSW", "DEPTNO"}, 0, 10000016},           // another column of one's own row
      {"temp", "boss", {"PSW"}, 0, 10000016},                     // another user's password
      {"temp", "TEMP", {"PSW"}, 0, 10000016},                     // not exactly one's own login name
      {"clerk", "temp", {"PSW"}, 100, 0},                         // the owner rule: clerk added temp
      {"clerk", "boss", {"PSW"}, 0, 10000016},
      {"boss", "clerk", {"PSW", "DEPTNO"}, 100, 0},               // the update right
      {"boss", "nobody", {"PSW"}, 100, 0},                        // no such user: nothing changes
      {"boss", "clerk", {"PSW", "NOSUCH"}, 0, kAdoNotFound},      // the builder's error, nothing written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caller) + " -> " + c.login);
    auto names = Collection::New();
    auto values = Collection::New();
    for (const char* n : c.names) {
      names->Add(Variant(n));
      values->Add(vb::IEquals(n, "EDITDT") ? Variant(vb::MakeDate(2024, 5, 1)) : Variant(std::string("v-") + c.caller));
    }
    Sql("Update USERALL Set PSW='old'");
    auto u = Make("Kernwal.cUsers", c.caller);
    Args a{Variant(c.login), Variant(names), Variant(values)};
    EXPECT_EQ(u->Call("UpdatePSW", a).ToSingle(), c.result);
    EXPECT_EQ(Err(u), c.err);
    const Variant psw = Scalar("Select PSW From USERALL Where USERID='" + std::string(c.login) + "'");
    if (!psw.IsNull()) {
      EXPECT_EQ(psw.ToString(), c.result == 100 ? std::string("v-") + c.caller : "old");
    }
  }
  auto u = Make("Kernwal.cUsers", "temp");
  Args bad{Variant("temp"), Variant(Names({"PSW", "EDITBY"})), Variant(Values({Variant("x")}))};
  EXPECT_EQ(u->Call("UpdatePSW", bad).ToSingle(), 0);
  EXPECT_EQ(Err(u), 10000002);
}

INSTANTIATE_TEST_SUITE_P(Db, Users, test::Backends(), test::BackendName);

}  // namespace
}  // namespace users_company_test
