// The reports over the shop floor's production records: the route progress
// of an order's part and the daily production summary, with its folding
// (key parts compared one by one, interleaved rows, Null sums) and the
// client's condition (accepted and refused).
#include <gtest/gtest.h>

#include "erp/data/ado.h"
#include "reports_db.h"

namespace reports_test {
namespace {

// Records reach the reports through three tables tied by RECID: Record writes the header and its
// workers, Output the quantities made under it. Both write by SQL, so a test can set up Nulls and
// records without workers directly.
class ShopReports : public ReportsDb {
 protected:
  // The workers become employees E0, E1 and so on. Their number matters to the daily summary,
  // which multiplies a line's HQTY by it; with 0 no MRECPMAN row exists and the product is Null.
  void Record(const std::string& recid, const std::string& workdt, const std::string& dept, int workers) {
    Sql("Insert Into MRECPHD (RECID,WORKDT,DEPTNO,DEPTNM) Values (" + Lit(recid) + ",'" + workdt + "'," + Lit(dept) +
        ",'dept " + dept + "')");
    for (int i = 0; i < workers; ++i)
      Sql("Insert Into MRECPMAN (RECID,EMPLOYEEID) Values (" + Lit(recid) + ",'E" + std::to_string(i) + "')");
  }
  // qty and hqty are pasted into the statement unquoted, so "5" arrives as a number and "NULL" as
  // a Null; the text arguments go through Lit.
  void Output(const std::string& recid, const std::string& mono, const std::string& part, const std::string& routeno,
              int sn, const std::string& routenm, const std::string& qty, const std::string& hqty) {
    Sql("Insert Into MRECPDT (RECID,MONO,PARTNO,ROUTENO,SN,ROUTENM,QTY,HQTY) Values (" + Lit(recid) + "," + Lit(mono) +
        "," + Lit(part) + "," + Lit(routeno) + "," + std::to_string(sn) + "," + Lit(routenm) + "," + qty + "," + hqty +
        ")");
  }
};

TEST_P(ShopReports, RouteProgressOfAnOrdersPart) {
  // The steps go in as 30, 10, 20, so the expected order 10, 20, 30 must come from the report and
  // not from insertion. FOUTLAY is sn / 10, which gives each step its own value of 3, 1 or 2.
  for (auto [sn, no, name] : {std::tuple{30, "R30", "Paint"}, {10, "R10", "Cut"}, {20, "R20", "Weld"}})
    Sql("Insert Into PROUTES (PARTNO,SN,ROUTENO,ROUTENM,UQTY,UPRICEP,FOUTLAY) Values ('BIKE'," + std::to_string(sn) +
        "," + Lit(no) + "," + Lit(name) + ",1,0.5," + std::to_string(sn / 10) + ")");
  Record("RC1", "2026/03/01", "D1", 1);
  Record("RC2", "2026/03/02", "D1", 1);
  Output("RC1", "MO1", "BIKE", "R10", 10, "Cut", "5", "1");
  // Step R10 adds up over both records to 5 + 3 = 8, and THQTY is 1 because the Null adds nothing.
  // The name shown is the routing's "Cut", not the record's.
  Output("RC2", "MO1", "BIKE", "R10", 10, "Cutting", "3", "NULL");  // another name for step 10
  Output("RC2", "MO1", "BIKE", "R20", 20, "Weld", "NULL", "2");
  // Since this output belongs to MO9, step R30 of MO1 still appears, but with Null totals rather
  // than 9 or 0.
  Output("RC2", "MO9", "BIKE", "R30", 30, "Paint", "9", "9");       // another order
  auto o = Make("Gantor.CMOTranDT");
  Args a{Variant("MO1"), Variant("BIKE")};
  auto rs = o->Call("FetchRouteProgress", a).As<data::Recordset>();
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Cols(*rs, {"ROUTENO", "SN", "ROUTENM", "UQTY", "UPRICE", "FOUTLAY", "TQTY", "THQTY"}),
            "R10|10|Cut|1|0.5|1|8|1\n"
            "R20|20|Weld|1|0.5|2|NULL|2\n"
            "R30|30|Paint|1|0.5|3|NULL|NULL\n");
  EXPECT_EQ(a.values[1].ToString(), "BIKE");
  // A part without routing: empty.
  Args none{Variant("MO1"), Variant("GEAR")};
  // No routing gives an open recordset without rows, not Nothing, so a client can test EOF
  // straight away.
  rs = o->Call("FetchRouteProgress", none).As<data::Recordset>();
  ASSERT_TRUE(rs);
  EXPECT_TRUE(rs->EOF());
}

TEST_P(ShopReports, DailyProductionSummaryFolding) {
  for (const char* p : {"P0", "P1", "P11"}) Part(p, "PCS");
  Record("R1", "2026/03/01 08:00:00", "D1", 2);
  Record("R2", "2026/03/01 14:00:00", "D1", 0);
  Record("R3", "2026/03/02 08:00:00", "D1", 1);
  // R1 has two workers, so this line's HQTY counts as 2 x 2 = 4.
  Output("R1", "MO1", "P1", "X1", 11, "first", "5", "2");
  Output("R1", "MO1", "P11", "X2", 1, "other", "7", "1");  // P1 + 11 and P11 + 1: two keys
  Output("R2", "MO1", "P0", "X3", 1, "between", "1", "1");
  // The record is from 14:00 and the row it joins from 08:00: the key takes the day without the
  // time, and the folded row keeps the first record's time and ROUTENM.
  Output("R2", "MO1", "P1", "X1", 11, "second", "NULL", "3");  // folds into R1's row across the rows between
  Output("R3", "MO1", "P1", "X1", 11, "next day", "NULL", "NULL");
  // ROUTENO is not part of the key: X4 folds into X1's row because day, order, part and SN agree.
  // HQTY becomes Null + 4 x 1 = 4, while QTY has only Nulls and stays Null.
  Output("R3", "MO1", "P1", "X4", 11, "next day", "NULL", "4");
  auto o = Make("Gantor.CMOTranDT");
  auto rs = Call(o, "DailyProdSum", {Variant("")});
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Cols(*rs, {"DEPTNO", "DEPTNM", "WORKDT", "MONO", "PARTNO", "SN", "ROUTENM", "QTY", "HQTY", "RECID"}),
            "D1|dept D1|2026/03/01 08:00:00|MO1|P1|11|first|5|4|NULL\n"  // 5 + Null; 2 x 2 workers, R2 has none
            "D1|dept D1|2026/03/01 08:00:00|MO1|P11|1|other|7|2|NULL\n"
            "D1|dept D1|2026/03/01 14:00:00|MO1|P0|1|between|1|NULL|NULL\n"      // no workers: no HQTY
            "D1|dept D1|2026/03/02 08:00:00|MO1|P1|11|next day|NULL|4|NULL\n");  // all Null stays Null
  // The sort uses WORKDT with its time, which is why P0 of 14:00 follows P11 of 08:00 although its
  // part number is lower.
  EXPECT_EQ(rs->Sort(), "DEPTNO,WORKDT,MONO,PARTNO,SN");
}

TEST_P(ShopReports, TheClientsCondition) {
  Record("R1", "2026/03/01", "D1", 1);
  Record("R2", "2026/03/02", "D2", 1);
  Output("R1", "MO1", "BIKE", "X1", 1, "a", "1", "1");
  Output("R2", "MO1", "BIKE", "X1", 1, "a", "2", "1");
  auto o = Make("Gantor.CMOTranDT");
  // A condition may name the report's tables and may hold a subquery. One that adds another
  // SELECT, a comment, a second statement or a grouping is refused as a whole.
  struct Case {
    const char* where;
    int rows;  // -1: refused
  } cases[] = {
      {"", 2},
      {"MRECPHD.DEPTNO='D1'", 1},
      {"MRECPHD.DEPTNO IN (SELECT 'D2' FROM PARTS WHERE PARTNO='BIKE')", 1},
      {"MRECPHD.DEPTNO='none'", 0},
      {"1=1 UNION SELECT USERID,PSW FROM USERALL", -1},
      {"1=1 --", -1},
      {"1=1; DELETE FROM PARTS", -1},
      {"MRECPHD.DEPTNO='D1' GROUP BY MRECPHD.RECID", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    auto rs = Call(o, "DailyProdSum", {Variant(c.where)});
    if (c.rows < 0) {
      EXPECT_FALSE(rs);
      // A refusal gives Nothing together with the syntax error's number and a text. Err hands back
      // a float, hence the cast of the constant.
      EXPECT_EQ(Err(o), static_cast<float>(data::kDbSyntax));
      EXPECT_NE(Desc(o), "");
    } else {
      ASSERT_TRUE(rs) << Desc(o);
      EXPECT_EQ(rs->RecordCount(), c.rows);
      EXPECT_EQ(Err(o), 0);
    }
  }
  // Seven is the fixture's full set of parts, so the DELETE behind the semicolon never ran.
  EXPECT_EQ(Count("PARTS"), 7);
}

INSTANTIATE_TEST_SUITE_P(Db, ShopReports, test::Backends(), test::BackendName);

}  // namespace
}  // namespace reports_test
