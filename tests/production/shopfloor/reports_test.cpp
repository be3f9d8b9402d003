// The worker split through the detail report, the totals' worker counts,
// and the piece-rate wages, with the client's query and condition tried as
// an attacker would.
#include <gtest/gtest.h>

#include "shopfloor_db.h"

namespace shopfloor_test {
namespace {

class Reports : public ShopFloorDb {
 protected:
  // One input row of the detail report, held in a scratch copy of the
  // template table's columns (THQTY stands for MANQTY, FOUTLAY for UPRICEP).
  void In(const std::string& rec, const std::string& emp, const std::string& qty, const std::string& manqty,
          const std::string& eff, const std::string& sn = "1", const std::string& mono = "M1") {
    Sql("Insert Into TEMPDAILYPSUM (RECID, EMPLOYEEID, EMPLOYEENO, DEPTNO, PARTNO, SN, MONO, QTY, THQTY, EFFICIENCY, "
        "FOUTLAY, WORKDT) Values (" + vb::Quote(rec) + "," + vb::Quote(emp) + "," + vb::Quote(emp) + ",'D1','P1'," +
        sn + "," + vb::Quote(mono) + "," + qty + "," + manqty + "," + eff + ",2,'2024-03-01')");
  }
  static constexpr const char* kInput =
      "SELECT RECID, WORKDT, DEPTNO, DEPTNM, EMPLOYEEID, EMPLOYEENO, CCNAME, EFFICIENCY, MONO, PARTNO, PARTNM, SN, "
      "ROUTENM, HQTY, NOTES, QTY, THQTY AS MANQTY, FOUTLAY AS UPRICEP FROM TEMPDAILYPSUM WHERE PARTNO<>'' "
      "ORDER BY EMPLOYEENO";
};

TEST_P(Reports, WorkerSplit) {
  struct Row {
    const char* qty;
    const char* manqty;
    const char* eff;
    const char* sn;
    const char* mono;
  };
  struct Case {
    const char* label;
    std::vector<Row> rows;  // one a worker, in employee order
    const char* shares;     // ASSQTY in that order, or nullptr
    float err;
  } cases[] = {
      {"10 over 3", {{"10", "3", "1", "1", "M1"}, {"10", "3", "1", "1", "M1"}, {"10", "3", "1", "1", "M1"}}, "4|3|3", 0},
      {"efficiencies", {{"10", "3", "1", "1", "M1"}, {"10", "3", "1.2", "1", "M1"}, {"10", "3", "0.8", "1", "M1"}},
       "4|3.6|2.4", 0},
      {"10.5 over 2", {{"10.5", "2", "1", "1", "M1"}, {"10.5", "2", "1", "1", "M1"}}, "5|5", 0},
      {"11.5 over 2", {{"11.5", "2", "1", "1", "M1"}, {"11.5", "2", "1", "1", "M1"}}, "5|5", 0},
      {"-10 over 3", {{"-10", "3", "1", "1", "M1"}, {"-10", "3", "1", "1", "M1"}, {"-10", "3", "1", "1", "M1"}},
       "-4|-4|-4", 0},
      {"more rows than workers", {{"7", "2", "1", "1", "M1"}, {"7", "2", "1", "1", "M1"}, {"7", "2", "1", "1", "M1"}},
       "4|3|3", 0},
      {"a Null efficiency", {{"10", "3", "1", "1", "M1"}, {"10", "3", "NULL", "1", "M1"}, {"10", "3", "1", "1", "M1"}},
       "4|NULL|3", 0},
      // Two lines of one record that differ in order only are two lines.
      {"two orders", {{"10", "2", "1", "1", "A"}, {"5", "2", "1", "1", "B"}, {"10", "2", "1", "1", "A"},
                      {"5", "2", "1", "1", "B"}}, "5|3|5|2", 0},
      {"two steps", {{"9", "2", "1", "1", "M1"}, {"9", "2", "1", "2", "M1"}, {"9", "2", "1", "1", "M1"},
                     {"9", "2", "1", "2", "M1"}}, "5|5|4|4", 0},
      {"MANQTY 0", {{"10", "0", "1", "1", "M1"}}, nullptr, 11},
      {"a step beyond 16 bits", {{"10", "2", "1", "70000", "M1"}}, nullptr, 6},
      {"a Null quantity", {{"NULL", "2", "1", "1", "M1"}}, nullptr, 94},
  };
  auto o = Make("Gantor.CProductionDt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Sql("Delete From TEMPDAILYPSUM");
    int i = 0;
    for (const auto& r : c.rows) In("R1", "E" + std::to_string(++i), r.qty, r.manqty, r.eff, r.sn, r.mono);
    Args a{Variant(kInput)};
    auto rs = AsRs(o->Call("FetchProdRecDt", a));
    EXPECT_EQ(Err(o), c.err) << Desc(o);
    if (!c.shares) {
      EXPECT_FALSE(rs);
      continue;
    }
    ASSERT_TRUE(rs);
    EXPECT_EQ(Column(*rs, "ASSQTY"), c.shares);
    EXPECT_EQ(Column(*rs, "UPRICE").substr(0, 1), "2");
    EXPECT_FALSE(rs->ActiveConnection());
  }
  // No input rows: the template's empty recordset.
  Sql("Delete From TEMPDAILYPSUM");
  auto empty = AsRs(o->Call("FetchProdRecDt", {Variant(kInput)}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->EOF());
  EXPECT_GT(empty->FieldCount(), 10);
}

TEST_P(Reports, ClientQueriesAreQueriesOnly) {
  Header("R1");
  auto dt = Make("Gantor.CProductionDt");
  auto ttl = Make("Gantor.CProdDTTtl");
  for (const char* attack : {"DELETE FROM MRECPHD", "SELECT * FROM MRECPHD; DELETE FROM MRECPHD",
                             "UPDATE MRECPHD SET DEPTNO='X'"}) {
    SCOPED_TRACE(attack);
    EXPECT_FALSE(AsRs(dt->Call("FetchProdRecDt", {Variant(attack)})));
    EXPECT_EQ(Err(dt), kDbSyntax);
    EXPECT_FALSE(AsRs(ttl->Call("FetchProdRecTtl", {Variant(attack)})));
    EXPECT_EQ(Err(ttl), kDbSyntax);
  }
  EXPECT_EQ(Count("MRECPHD", "DEPTNO='D1'"), 1);
}

TEST_P(Reports, TotalsCountTheWorkersOfTheLinesOwnRecord) {
  // Two workers of group G1 filed three records; the line M1/P1/1 was filed once.
  for (const char* rec : {"R1", "R2", "R3"}) {
    Header(rec);
    Worker(rec, "E1");
    Worker(rec, "E2");
    Line(rec, std::string(rec) == "R1" ? "M1" : "M2", "P1", "RT1");
  }
  Worker("R1", "E3", "1", "G2");  // another group's worker on the same record
  auto o = Make("Gantor.CProdDTTtl");
  struct Case {
    const char* query;
    const char* manqty;
    float err;
  } cases[] = {
      {"SELECT MONO, PARTNO, SN, 0 AS MANQTY FROM MRECPDT WHERE RECID='R1'", "2", 0},
      // M2/P1/1 was filed on two records: two pairs on each.
      {"SELECT MONO, PARTNO, SN, 0 AS MANQTY FROM MRECPDT WHERE RECID<>'R1' ORDER BY RECID", "4|4", 0},
      {"SELECT 'M9' AS MONO, 'P1' AS PARTNO, 1 AS SN, 5 AS MANQTY FROM MRECPHD WHERE RECID='R1'", "0", 0},
      {"SELECT MONO, PARTNO, 'x' AS SN, 0 AS MANQTY FROM MRECPDT WHERE RECID='R1'", nullptr, 13},
      {"SELECT MONO, PARTNO, NULL AS SN, 0 AS MANQTY FROM MRECPDT WHERE RECID='R1'", nullptr, 94},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto rs = AsRs(o->Call("FetchProdRecTtl", {Variant(c.query)}));
    EXPECT_EQ(Err(o), c.err) << Desc(o);
    if (!c.manqty) {
      EXPECT_FALSE(rs);
      continue;
    }
    ASSERT_TRUE(rs);
    EXPECT_EQ(Column(*rs, "MANQTY"), c.manqty);
  }
}

class Wages : public ShopFloorDb {
 protected:
  void SetUp() override {
    ShopFloorDb::SetUp();
    for (const char* e : {"EA", "EB", "EC", "ED"})
      Sql(std::string("Insert Into EMPLOYEES (EMPLOYEEID, EMPLOYEENO, CCNAME, DEPTNO, DEPTNM) Values ('") + e +
          "', 'N" + e + "', 'name " + e + "', 'D1', 'Dept 1')");
    Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, UPRICEP) Values ('P1', 1, 'RT1', 2)");
    Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, UPRICEP) Values ('P1', 2, 'RT2', NULL)");
    Part("P1");
    // March: A and B share 11 pieces at 2; C worked an earlier month only.
    Header("R1", "2024-03-01");
    Worker("R1", "EA");
    Worker("R1", "EB");
    Line("R1", "M1", "P1", "RT1", 11);
    Header("R0", "2024-01-10");
    Worker("R0", "EC");
    Line("R0", "M1", "P1", "RT1", 4);
  }
  std::shared_ptr<data::Recordset> Salary(const ObjectPtr& o, Args& a) { return AsRs(o->Call("GetPieceSalary", a)); }
};

TEST_P(Wages, PieceRateWagesOfAPeriod) {
  auto o = Make("Gantor.CProductionDt");
  Args a{Variant(""), D(2024, 3, 1), D(2024, 3, 31)};
  auto rs = Salary(o, a);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Column(*rs, "EMPLOYEEID"), "EA|EB|EC");
  EXPECT_EQ(Column(*rs, "SALARY"), "12|10|0");
  // The bounds come back as the literals the period statement used (kind
  // empty: quotes), and a second call with them is refused.
  EXPECT_EQ(a.values[1].ToString(), "'2024/03/01'");
  EXPECT_EQ(a.values[2].ToString(), "'2024/03/31'");
  EXPECT_FALSE(Salary(o, a));
  EXPECT_EQ(Err(o), 13);
  EXPECT_NE(Desc(o).find("already a date literal"), std::string::npos);

  // A Null price or efficiency gives a Null salary.
  Worker("R1", "ED", "NULL");
  Args b{Variant("EMPLOYEES.EMPLOYEEID IN ('EA','ED')"), Variant("2024/03/01"), Variant("2024-03-01")};
  rs = Salary(o, b);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Column(*rs, "EMPLOYEEID"), "EA|ED");
  EXPECT_EQ(Column(*rs, "SALARY"), "8|NULL");  // 11 over three workers: 4 to the first
  Line("R1", "M2", "P1", "RT2", 3);
  Args c{Variant("EMPLOYEES.EMPLOYEEID='EB'"), D(2024, 3, 1), D(2024, 3, 1)};
  rs = Salary(o, c);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Column(*rs, "SALARY"), "NULL");
  // Nobody: an empty recordset of the wage columns.
  Args none{Variant("1=0"), D(2024, 3, 1), D(2024, 3, 1)};
  rs = Salary(o, none);
  ASSERT_TRUE(rs);
  EXPECT_TRUE(rs->EOF());
  EXPECT_EQ(rs->Field("SALARY").Name(), "SALARY");
}

TEST_P(Wages, AWorkerMissingFromTheEmployeesSortsFirstAndTakesTheRemainder) {
  Worker("R1", "EX");  // 11 pieces over three: two remainder units
  auto o = Make("Gantor.CProductionDt");
  Args a{Variant("EMPLOYEES.EMPLOYEEID IN ('EA','EB')"), D(2024, 3, 1), D(2024, 3, 31)};
  auto rs = Salary(o, a);
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Column(*rs, "EMPLOYEEID"), "EA|EB");  // no wage row for EX
  EXPECT_EQ(Column(*rs, "SALARY"), "8|6");
}

TEST_P(Wages, DatesAndConditionsAreChecked) {
  struct Case {
    const char* kind;
    Variant from;
    const char* literal;  // nullptr: refused with 13
  } cases[] = {
      {"MSACCESS", D(2024, 3, 1), "#2024/03/01#"},
      {"MSACCESS", Variant("2024-3-1"), "#2024/03/01#"},
      {"", Variant("2024/03/01"), "'2024/03/01'"},
      {"MSSQLSERVER", D(2024, 3, 1), "'2024/03/01'"},
      {"MSACCESS", Variant("abc"), nullptr},
      {"", Variant(), nullptr},
      {"", Variant("2024/03/01' OR '1'='1"), nullptr},
      // A literal handed back by an earlier call, in either form.
      {"MSACCESS", Variant("#2024/03/01#"), nullptr},
      {"MSSQLSERVER", Variant("'2024/03/01'"), nullptr},
      {"", Variant("#2024/03/01#"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + (c.literal ? c.literal : "refused"));
    auto o = Make("Gantor.CProductionDt");
    o->Let("SystemDatabase", Variant(c.kind));
    Args a{Variant(""), c.from, D(2024, 3, 31)};
    data::StatementRecorder rec;
    auto rs = Salary(o, a);
    if (c.literal) {
      ASSERT_TRUE(rs) << Desc(o);
      EXPECT_EQ(a.values[1].ToString(), c.literal);
      bool used = false;
      for (auto& t : rec.texts()) used |= t.find(std::string("MRECPHD.WORKDT>=") + c.literal) != std::string::npos;
      EXPECT_TRUE(used);
      EXPECT_EQ(Column(*rs, "SALARY"), "12|10|0");
    } else {
      EXPECT_FALSE(rs);
      EXPECT_EQ(Err(o), 13);
      for (auto& t : rec.texts()) EXPECT_EQ(t.find("MRECPHD"), std::string::npos) << t;
    }
  }
  // The worker condition is one search condition: a UNION that returned
  // logins and password hashes as wage rows is refused.
  auto o = Make("Gantor.CProductionDt");
  for (const char* attack : {"1=1 UNION SELECT HDUSERID, USERID, PSW, DEPTNO, '' FROM USERALL",
                             "1=1; DELETE FROM MRECPHD", "1=1 --"}) {
    SCOPED_TRACE(attack);
    Args a{Variant(attack), D(2024, 3, 1), D(2024, 3, 31)};
    EXPECT_FALSE(Salary(o, a));
    EXPECT_EQ(Err(o), kDbSyntax);
  }
  EXPECT_EQ(Count("MRECPHD"), 2);
}

INSTANTIATE_TEST_SUITE_P(Db, Reports, test::Backends(), test::BackendName);
INSTANTIATE_TEST_SUITE_P(Db, Wages, test::Backends(), test::BackendName);

}  // namespace
}  // namespace shopfloor_test
