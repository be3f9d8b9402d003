// The departments: the tree link written with the department in one
// transaction, and the Delete's use tests and link removal.
#include "erp/vb.h"
#include "users_company_db.h"

namespace users_company_test {
namespace {

class Dept : public Db {
 protected:
  void SetUp() override {
    Db::SetUp();
    CreateTables({"USERALL", "POWERDT", "DEPARTS", "DEPTBO", "STKTRANHD", "STKCLOSEHD"});
    User("H1", "u1");
    User("H2", "u2");
    Grant("H1", "SYS0022", "11110000");
    Grant("H2", "SYS0022", "10111111");
  }
  float Insert(const ObjectPtr& d, const char* dept, Variant parent = Variant::Missing()) {
    Args a{Variant(dept), Variant(Names({"DEPTNO", "DEPTNM"})), Variant(Values({Variant(dept), Variant("n")})),
           parent};
    return d->Call("Insert", a).ToSingle();
  }
  float Delete(const ObjectPtr& d, const char* dept) { return d->Call("Delete", {Variant(dept)}).ToSingle(); }
  static std::string Today() { return vb::FormatDate(vb::Today()); }
};

TEST_P(Dept, InsertWritesTheTreeLink) {
  auto d = Make("Kernwal.CDept", "u1");
  struct Case { const char* dept; Variant parent; int32_t links; } cases[] = {
      {"A", Variant::Missing(), 0},
      {"B", Variant(""), 0},
      {"C", Variant("A"), 1},
      {"D'X", Variant("NOWHERE"), 1},  // a parent that is no department
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Insert(d, c.dept, c.parent), 100) << c.dept;
    EXPECT_EQ(Count("DEPTBO", "DEPTNOC=" + vb::Quote(c.dept)), c.links) << c.dept;
  }
  EXPECT_EQ(Scalar("Select DEPTNOP From DEPTBO Where DEPTNOC='D''X'").ToString(), "NOWHERE");
  // An existing department: 10000004 and no link either.
  EXPECT_EQ(Insert(d, "A", Variant("C")), 0);
  EXPECT_EQ(Err(d), 10000004);
  EXPECT_EQ(Count("DEPTBO", "DEPTNOC='A'"), 0);
}

TEST_P(Dept, InsertRefusedWritesNothing) {
  for (const char* user : {"u2", "nobody"}) {
    auto d = Make("Kernwal.CDept", user);
    EXPECT_EQ(Insert(d, "A", Variant("P")), 0) << user;
    EXPECT_EQ(Err(d), 10000016) << user;
  }
  EXPECT_EQ(Count("DEPARTS") + Count("DEPTBO"), 0);
  // A rights query that fails: its database error is passed on.
  Sql("Drop Table POWERDT");
  auto d = Make("Kernwal.CDept", "u1");
  EXPECT_EQ(Insert(d, "A", Variant("P")), 0);
  EXPECT_NE(Err(d), 0);
  EXPECT_NE(Err(d), 10000016);
  EXPECT_NE(vb::UCase(Desc(d)).find("POWERDT"), std::string::npos) << Desc(d);
  EXPECT_EQ(Count("DEPARTS") + Count("DEPTBO"), 0);
}

TEST_P(Dept, InsertIsOneTransaction) {
  // A link the database refuses (the same link exists, left over) leaves no
  // department behind.
  Sql("Insert Into DEPTBO (DEPTNOP, DEPTNOC) Values ('P', 'A')");
  auto d = Make("Kernwal.CDept", "u1");
  EXPECT_EQ(Insert(d, "A", Variant("P")), 0);
  EXPECT_EQ(Err(d), static_cast<float>(data::kDbConstraint));
  EXPECT_EQ(Count("DEPARTS"), 0);
}

TEST_P(Dept, DeleteRemovesEveryLink) {
  auto d = Make("Kernwal.CDept", "u1");
  Insert(d, "P");
  Insert(d, "M", Variant("P"));
  Insert(d, "C1", Variant("M"));
  Insert(d, "C2", Variant("M"));
  EXPECT_EQ(Delete(d, "M"), 100);
  EXPECT_EQ(Count("DEPTBO"), 0);
  EXPECT_EQ(Count("DEPARTS"), 3);  // the children stay, without a parent
  EXPECT_EQ(Delete(d, "GONE"), 100);
}

TEST_P(Dept, DeleteOfADepartmentInStock) {
  Sql("Insert Into STKTRANHD (TRANNO, DEPTNOFR, DEPTNOTO) Values ('T1', 'FROM', 'X')");
  Sql("Insert Into STKTRANHD (TRANNO, DEPTNOFR, DEPTNOTO) Values ('T2', 'Y', 'TO')");
  Sql("Insert Into STKCLOSEHD (CLOSEDT) Values ('2020/01/31')");
  struct Case { const char* kind; const char* dept; bool close_today; float result; } cases[] = {
      {"MSACCESS", "FROM", false, 100},    // named by stock, no close today
      {"MSACCESS", "TO", true, 0},         // named as receiver, a close today
      {"MSSQLSERVER", "FROM", true, 0},
      {"", "TO", true, 0},
      {"MSACCESS", "FREE", true, 100},     // named by no stock transaction
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.dept);
    Sql("Delete From STKCLOSEHD Where CLOSEDT<>'2020/01/31'");
    if (c.close_today) Sql("Insert Into STKCLOSEHD (CLOSEDT) Values ('" + Today() + "')");
    Sql("Delete From DEPARTS");
    Sql(std::string("Insert Into DEPARTS (DEPTNO) Values ('") + c.dept + "')");
    auto d = Make("Kernwal.CDept", "u1", c.kind);
    EXPECT_EQ(Delete(d, c.dept), c.result);
    EXPECT_EQ(Err(d), c.result == 100 ? 0 : 10000113);
    EXPECT_EQ(Count("DEPARTS"), c.result == 100 ? 0 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Db, Dept, test::Backends(), test::BackendName);

}  // namespace
}  // namespace users_company_test
