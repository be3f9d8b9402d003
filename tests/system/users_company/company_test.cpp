// The company information, friend companies and payment terms: their keys,
// their insert refusals and the friend companies' use test.
#include "users_company_db.h"

namespace users_company_test {
namespace {

// Sets up two users on all three programs who differ in the insert right: u1 may insert and u2 may
// not. CURATE is created as well because a friend company's delete depends on its rows.
class Company : public Db {
 protected:
  void SetUp() override {
    Db::SetUp();
    CreateTables({"USERALL", "POWERDT", "COMPINFO", "FRIENDCOMP", "PAYMENTS", "CURATE"});
    User("H1", "u1");
    User("H2", "u2");
    for (const char* prog : {"SYS0021", "SYS0022", "SYS0023"}) {
      // Each digit is one flag and the second is the insert flag, as the row for H2 shows: it has
      // 0 there and 1 everywhere else.
      Grant("H1", prog, "11110000");
      Grant("H2", prog, "10111111");  // a rights row without the insert flag
    }
  }
  // Without a column only the key is passed, as Delete needs. Otherwise names and values pair up
  // by position, with ADDBY set to u1 in every such call, so a value must come with the column.
  // The extra argument stays Missing unless a test sets it.
  float Call(const ObjectPtr& o, const char* op, const char* key, const char* column = nullptr,
             const char* value = nullptr, Variant extra = Variant::Missing()) {
    if (!column) {
      Args a{Variant(key)};
      return o->Call(op, a).ToSingle();
    }
    Args a{Variant(key), Variant(Values({Variant(column), Variant("ADDBY")})),
           Variant(Values({Variant(value), Variant("u1")})), extra};
    return o->Call(op, a).ToSingle();
  }
};

TEST_P(Company, KeysWithQuotesRoundTrip) {
  struct Table { const char* progid; const char* table; const char* key; } tables[] = {
      {"Kernwal.CCompInfo", "COMPINFO", "COMPANYID"},
      {"Kernwal.CFriendComp", "FRIENDCOMP", "COMPANYNO"},
      {"Kernwal.CPayments", "PAYMENTS", "PAYMENTNM"},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.progid);
    auto o = Make(t.progid, "u1");
    EXPECT_EQ(Call(o, "Insert", "O'Brien", t.key, "O'Brien"), 100);
    // The same key again is refused with 0 and error 10000004, which also shows that the quoted
    // key is found by the duplicate check.
    EXPECT_EQ(Call(o, "Insert", "O'Brien", t.key, "O'Brien"), 0);
    EXPECT_EQ(Err(o), 10000004);
    EXPECT_EQ(Call(o, "Update", "O'Brien", "EDITBY", "x'y"), 100);
    EXPECT_EQ(Scalar(std::string("Select EDITBY From ") + t.table).ToString(), "x'y");
    // Read fills the empty collections it is handed, and the key column comes first among the
    // names.
    auto names = Names({});
    Args r{Variant("O'Brien"), Variant(names), Variant(Values({}))};
    EXPECT_EQ(o->Call("Read", r).ToSingle(), 100);
    EXPECT_EQ(names->at(0).ToString(), t.key);
    EXPECT_EQ(Call(o, "Delete", "O'Brien"), 100);
    EXPECT_EQ(Count(t.table), 0);
    // Deleting a key that has no row still counts as success.
    EXPECT_EQ(Call(o, "Delete", "missing"), 100);
  }
}

TEST_P(Company, InsertRefusals) {
  // Without the insert flag every class reports 10000016; the payment terms
  // copy the rights object's error, which is 10000016 without a rights row too.
  for (const char* progid : {"Kernwal.CCompInfo", "Kernwal.CFriendComp", "Kernwal.CPayments"}) {
    // u2 has a rights row with the insert flag off, while "nobody" has no user or rights row at
    // all. Both must end in the same error and text.
    for (const char* user : {"u2", "nobody"}) {
      SCOPED_TRACE(std::string(progid) + " " + user);
      auto o = Make(progid, user);
      const char* key = std::string(progid) == "Kernwal.CCompInfo" ? "COMPANYID"
                        : std::string(progid) == "Kernwal.CFriendComp" ? "COMPANYNO"
                                                                        : "PAYMENTNM";
      EXPECT_EQ(Call(o, "Insert", "K1", key, "K1"), 0);
      EXPECT_EQ(Err(o), 10000016);
      EXPECT_EQ(Desc(o), "Power limited,can't pass!");
    }
  }
  // Counts cannot be negative, so a sum of 0 proves that each of the three tables stayed empty.
  EXPECT_EQ(Count("COMPINFO") + Count("FRIENDCOMP") + Count("PAYMENTS"), 0);
  // A parent number handed to the payment terms changes nothing.
  auto pay = Make("Kernwal.CPayments", "u1");
  EXPECT_EQ(Call(pay, "Insert", "30 days", "PAYMENTNM", "30 days", Variant("P9")), 100);
  EXPECT_EQ(Count("PAYMENTS"), 1);
}

TEST_P(Company, FriendCompanyInUseByARate) {
  auto f = Make("Kernwal.CFriendComp", "u1");
  EXPECT_EQ(Call(f, "Insert", "F1", "COMPANYNO", "F1"), 100);
  // The rate's COMPANYNO is what ties it to the friend company. Once the row points to F2, the
  // same delete goes through.
  Sql("Insert Into CURATE (CURRENCYNM, INUREDT, EXRATE, COMPANYNO) Values ('USD', '2024/01/01', 7, 'F1')");
  EXPECT_EQ(Call(f, "Delete", "F1"), 0);
  EXPECT_EQ(Err(f), 10000113);
  EXPECT_EQ(Count("FRIENDCOMP"), 1);
  Sql("Update CURATE Set COMPANYNO='F2'");
  EXPECT_EQ(Call(f, "Delete", "F1"), 100);
  EXPECT_EQ(Count("FRIENDCOMP"), 0);
}

TEST_P(Company, RefusedInsertWhenTheRightsQueryFails) {
  // Without POWERDT the rights query fails: the payment terms pass its
  // database error on, the other two report 10000016.
  Sql("Drop Table POWERDT");
  // The copies flag marks the class that hands on the rights query's own error instead of
  // 10000016.
  struct Case { const char* progid; const char* key; bool copies; } cases[] = {
      {"Kernwal.CCompInfo", "COMPANYID", false},
      {"Kernwal.CFriendComp", "COMPANYNO", false},
      {"Kernwal.CPayments", "PAYMENTNM", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progid);
    auto o = Make(c.progid, "u1");
    EXPECT_EQ(Call(o, "Insert", "K1", c.key, "K1"), 0);
    if (c.copies) {
      // The test runs on several backends, so no exact number is expected, only an error other
      // than the rights refusal. The text is upper-cased before the search, so the case in which a
      // database reports the table name does not matter.
      EXPECT_NE(Err(o), 0);
      EXPECT_NE(Err(o), 10000016);
      EXPECT_NE(vb::UCase(Desc(o)).find("POWERDT"), std::string::npos) << Desc(o);
    } else {
      EXPECT_EQ(Err(o), 10000016);
    }
  }
  EXPECT_EQ(Count("COMPINFO") + Count("FRIENDCOMP") + Count("PAYMENTS"), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, Company, test::Backends(), test::BackendName);

}  // namespace
}  // namespace users_company_test
