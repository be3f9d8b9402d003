// The close run reads its period once and sums it in memory. Each case
// books a history with Nulls (quantities, prices, types, departments),
// department and part numbers in two letter cases and ties (receipts of one
// day, one order spelled twice), closes it, and compares every balance line
// with the per-department statements run one department at a time and
// every valued line with the valued statement and the per-part services.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "close_fixture.h"
#include "contract/key.h"
#include "erp/data/trace.h"

namespace stock_test {
namespace {

using erp::contract::FoldKey;

class PeriodReadTest : public CloseDb {
 protected:
  void SetUp() override {
    CloseDb::SetUp();
    Part("P1");           // average price
    Part("p2", 1, 1);     // last price, master in lower case
    Part("P3", 1, 2);     // bill-of-material costing with material type 1: average price
    Part("Q4", 2, 1);     // last price
    Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT, STATUSSN) Values ('PO7', 'USD', " + DateText("2026/01/02") + ", 1)");
    Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT, STATUSSN) Values ('PO8', '', " + DateText("2026/01/02") + ", 1)");
    Sql("Insert Into CURATE (CURRENCYNM, INUREDT, EXRATE) Values ('USD', " + DateText("2025/01/01") + ", 4)");
    // The previous close and its valued lines, dated the day after it.
    Sql("Insert Into STKCLOSEHD (CLOSEDT, STATUSSN) Values (" + DateText("2025/12/31") + ", 1)");
    Head("OPEN", "STKCLOSEALL", "2026/01/01", "", "", 1);
    Line("OPEN", "", 0, "p1", 3, 1.5);
    Line("OPEN", "", 0, "Q4", 2, 0.25);
    Head("OPEND1", "STK027CLOSE", "2026/01/01", "D1", "", 1);
    Line("OPEND1", "", 0, "P1", 3);
    Line("OPEND1", "", 0, "q4", 2);
  }

  // A header and its lines: {reference, part, qty, uprice}; "NULL" for a Null.
  struct L {
    const char *ref, *part, *qty, *uprice;
  };
  void Tran(const std::string& no, const char* type, const char* date, const char* from, const char* to,
            const std::vector<L>& lines) {
    auto lit = [](const char* v) { return std::string(v) == "NULL" ? std::string("Null") : vb::Quote(v); };
    auto num = [](const char* v) { return std::string(v) == "NULL" ? std::string("Null") : std::string(v); };
    Sql("Insert Into STKTRANHD (TRANNO, TRANTYPE, TRANDT, DEPTNOFR, DEPTNOTO, STATUSSN, ADDBY) Values (" +
        vb::Quote(no) + "," + lit(type) + "," + DateText(date) + "," + lit(from) + "," + lit(to) + ",1,'u1')");
    int sn = 0;
    for (const L& l : lines)
      Sql("Insert Into STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, QTY, UPRICE, ADDBY) Values (" + vb::Quote(no) + "," +
          lit(l.ref) + "," + std::to_string(++sn) + "," + vb::Quote(l.part) + "," + num(l.qty) + "," + num(l.uprice) +
          ",'u1')");
  }

  // Per folded part: "PART|QTY" of the per-department statements merged as
  // the department step merges them, each list read by its own statement.
  std::map<std::string, double> Expected(const std::string& dept, std::map<std::string, std::string>& spelled) {
    const std::string head =
        "Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On "
        "STKTRANDT.TRANNO=STKTRANHD.TRANNO ";
    const std::string window = " STKTRANHD.TRANDT>'2025/12/31' AND STKTRANHD.TRANDT<='2026/01/31'";
    std::map<std::string, double> out;
    auto add = [&](const std::string& sql, double sign) {
      auto rs = std::make_shared<data::Recordset>();
      rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
      for (; !rs->EOF(); rs->MoveNext()) {
        const std::string p = rs->Field("PARTNO").Value().ToString();
        const Variant q = rs->Field("QTY").Value();
        out[FoldKey(p)] += sign * (q.IsNull() ? 0 : q.ToDouble());
        if (!spelled.count(FoldKey(p))) spelled[FoldKey(p)] = p;
      }
      rs->Close();
    };
    add(head + " Where  STKTRANHD.DEPTNOFR='" + dept + "' And" + window +
            " AND  STKTRANHD.TRANTYPE<>'STKCLOSEALL' GROUP BY STKTRANDT.PARTNO Order by STKTRANDT.PARTNO",
        1);
    add(head + " Where  STKTRANHD.DEPTNOTO='" + dept + "' And STKTRANHD.TRANTYPE='STK024MRPL' And" + window +
            "  GROUP BY STKTRANDT.PARTNO Order by STKTRANDT.PARTNO",
        -1);  // transfers in are stored negative under the sender
    return out;
  }

  // Compares the run's balances with the statements.
  void Check() {
    auto sys = Make("Kernwal.CSystem");
    sys->Let("DatabaseName", Variant("MSSQLSERVER"));
    // The rate service's shared objects are set up by a business object's first call.
    auto dept = Make("Kernwal.CDept");
    dept->Let("SystemDatabase", Variant("MSSQLSERVER"));
    dept->Call("Read", {Variant("D1"), Variant(Names({})), Variant(Values({}))});
    const std::map<std::string, std::string> masters{{"p1", "P1"}, {"p2", "p2"}, {"p3", "P3"}, {"q4", "Q4"}};
    for (const char* d : {"D1", "D2", "D3"}) {
      SCOPED_TRACE(d);
      std::map<std::string, std::string> spelled;
      const auto expected = Expected(d, spelled);
      std::string want;
      for (const auto& [p, q] : expected)
        want += (masters.count(p) ? masters.at(p) : spelled[p]) + "|" + vb::FormatDouble(q) + "\n";
      EXPECT_EQ(Rows("Select STKTRANDT.PARTNO, STKTRANDT.QTY From STKTRANDT Inner Join STKTRANHD On "
                     "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANTYPE='STK027CLOSE' And STKTRANHD.TRANDT=" +
                     DateText("2026/02/01") + " And STKTRANHD.DEPTNOFR='" + d + "' Order By STKTRANDT.PARTNO"),
                want);
    }
    // The valued lines: the valued statement's sums over what was written,
    // each priced by the service of its costing method.
    auto rs = std::make_shared<data::Recordset>();
    rs->Open("Select PARTS.MTYPESN,STKTRANDT.PARTNO,PARTS.PRICETYPESN,PARTS.EDITDT,SUM(STKTRANDT.QTY) AS QTY From "
             "(STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO) Inner Join PARTS On "
             "STKTRANDT.PARTNO=PARTS.PARTNO  Where STKTRANHD.TRANDT=" +
                 DateText("2026/02/01") +
                 " AND STKTRANHD.TRANTYPE='STK027CLOSE'  GROUP BY "
                 "PARTS.MTYPESN,STKTRANDT.PARTNO,PARTS.PRICETYPESN,PARTS.EDITDT Order by PARTS.MTYPESN,STKTRANDT.PARTNO ASC",
             cn_, data::adOpenStatic, data::adLockReadOnly);
    // The run writes them in the statement's order; compared here by part.
    std::map<std::string, std::string> want;
    for (; !rs->EOF(); rs->MoveNext()) {
      const std::string p = rs->Field("PARTNO").Value().ToString();
      Args a{Variant(p), Variant("'2026/01/31'"), Variant("'2025/12/31'"), Variant(cn_), Variant(int16_t{1})};
      const bool last = rs->Field("PRICETYPESN").Value().ToLong() == 1;
      const double price = sys->Call(last ? "GetLastUprice" : "GetAvgUprice", a).ToDouble();
      want[FoldKey(p)] = p + "|" + vb::FormatDouble(rs->Field("QTY").Value().ToDouble()) + "|" + vb::FormatDouble(price) + "\n";
    }
    rs->Close();
    std::string rows;
    for (const auto& [k, row] : want) rows += row;
    EXPECT_EQ(Rows("Select STKTRANDT.PARTNO, STKTRANDT.QTY, STKTRANDT.UPRICE From STKTRANDT Inner Join STKTRANHD On "
                   "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANTYPE='STKCLOSEALL' And STKTRANHD.TRANDT=" +
                   DateText("2026/02/01") + " Order By STKTRANDT.PARTNO"),
              rows);
  }
};

TEST_P(PeriodReadTest, BalancesAndPricesMatchTheStatements) {
  struct T {
    const char *no, *type, *date, *from, *to;
    std::vector<L> lines;
  };
  struct Case {
    const char* name;
    std::vector<T> book;
  };
  const Case cases[] = {
      {"receipts of one day in two spellings, one order spelled twice",
       {
         {"R1", "STK010POREV", "2026/01/05", "D1", "S1", {{"PO7", "P1", "4", "10"}, {"po7", "p1", "2", "16"}}},
         {"R2", "stk010porev", "2026/01/05", "d1", "S1", {{"PO8", "p2", "5", "3"}, {"PO8", "P2", "5", "3"}}},
         {"R3", "STK010POREV", "2026/01/05", "D2", "S1", {{"NOPO", "q4", "1", "7"}}},
       }},
      {"Null quantities, prices, types and departments",
       {
         {"N1", "STK010POREV", "2026/01/06", "D1", "S1", {{"PO7", "P1", "NULL", "5"}, {"NOPO", "p3", "2", "NULL"}}},
         {"N2", "NULL", "2026/01/06", "D1", "S1", {{"", "P1", "9", "9"}}},  // no type: in no list
         {"N3", "STK020MISS", "2026/01/06", "NULL", "S1", {{"", "P1", "-1", "0"}}},  // no department
         {"N4", "STK024MRPL", "2026/01/07", "D2", "NULL", {{"", "p2", "-2", "0"}}},  // a transfer to no one
         {"N5", "STK020MISS", "2026/01/07", "D3", "S1", {{"NULL", "Q4", "NULL", "NULL"}}},
       }},
      {"transfers in both cases, a count posting, lines of no master",
       {
         {"T1", "stk024mrpl", "2026/01/08", "D1", "d2", {{"", "p1", "-3", "0"}, {"", "X9", "-1", "0"}}},
         {"T2", "STK024MRPL", "2026/01/08", "d2", "D3", {{"", "P1", "-1", "0"}}},
         {"C1", "STKCHECKISS", "2026/01/09", "D3", "", {{"CNT", "p3", "2", "1.9"}, {"CNT", "x9", "1", "2"}}},
         {"R4", "STK010POREV", "2026/01/31", "D3", "S1", {{"PO7", "Q4", "1", "12"}}},  // on the close date
         {"R5", "STK010POREV", "2026/02/01", "D3", "S1", {{"PO7", "Q4", "1", "99"}}},  // after it
       }},
      {"a department balance of another hand dated the day after the close",
       {
         {"R6", "STK010POREV", "2026/01/10", "D1", "S1", {{"PO8", "P1", "2", "4"}}},
         {"HAND", "STK027CLOSE", "2026/02/01", "D9", "", {{"", "p1", "5", "0"}}},
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From STKTRANHD Where TRANNO Not In ('OPEN','OPEND1')");
    Sql("Delete From STKTRANDT Where TRANNO Not In ('OPEN','OPEND1')");
    Sql("Delete From STKCLOSEHD Where CLOSEDT>" + DateText("2025/12/31"));
    for (const T& t : c.book) Tran(t.no, t.type, t.date, t.from, t.to, t.lines);
    ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
    Check();
  }
}

// One statement reads the period's lines; no other statement of the run
// reads the line table, whatever the number of departments and parts.
TEST_P(PeriodReadTest, TheRunReadsTheLinesOnce) {
  for (int i = 0; i < 30; ++i)
    Tran("M" + std::to_string(i), i % 3 ? "STK010POREV" : "STK024MRPL", "2026/01/12", i % 2 ? "D1" : "d2", "D3",
         {{"PO7", i % 2 ? "P1" : "p2", "3", "2"}, {"", "Q4", "-1", "0"}});
  data::StatementRecorder recorder;
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
  int reads = 0;
  for (const auto& sql : recorder.texts()) {
    const std::string upper = FoldKey(sql);
    if (upper.rfind("select", 0) == 0 && upper.find("stktrandt") != std::string::npos) ++reads;
  }
  EXPECT_EQ(reads, 1);
  Check();
}

INSTANTIATE_TEST_SUITE_P(Db, PeriodReadTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
