// Keys spelled in two cases. The database compares department and part
// numbers without regard to case ('d1' = 'D1'); the close run's grouped read,
// its price book and the count posting's book must group and find rows as
// the per-department and per-part statements do, and a merged balance line
// carries the spelling of its master row (DEPARTS, PARTS).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "close_fixture.h"
#include "contract/key.h"

namespace stock_test {
namespace {

using erp::contract::FoldKey;

constexpr const char* kReceipt = "STK010POREV";
constexpr const char* kIssue = "STK020MISS";
constexpr const char* kTransfer = "STK024MRPL";

class KeysTest : public CloseDb {
 protected:
  struct Movement {
    const char* type;
    const char* from;
    const char* to;
    const char* part;
    double qty, uprice;
  };
  void Book(const std::vector<Movement>& moves, const char* date = "2026/01/05") {
    for (const auto& m : moves) Move(m.type, date, m.from, m.to, m.part, m.qty, m.uprice);
  }
  void ClearStock() {
    for (const char* t : {"STKTRANHD", "STKTRANDT", "STKCLOSEHD", "STKCHECKHD", "STKCHECKDT"})
      Sql(std::string("Delete From ") + t);
  }
  // The sum of a grouped per-part statement, per folded part number.
  std::map<std::string, double> SumsOf(const std::string& sql) {
    std::map<std::string, double> out;
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
      const Variant q = rs->Field("QTY").Value();
      out[FoldKey(rs->Field("PARTNO").Value().ToString())] += q.IsNull() ? 0 : q.ToDouble();
    }
    rs->Close();
    return out;
  }
  // "PART|QTY" lines of a query's rows, PARTNO and QTY columns.
  std::map<std::string, std::string> Lines(const std::string& sql) {
    std::map<std::string, std::string> out;
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
      const std::string p = rs->Field("PARTNO").Value().ToString();
      EXPECT_EQ(out.count(FoldKey(p)), 0u) << "two lines for " << p;
      out[FoldKey(p)] = p + "|" + vb::FormatDouble(rs->Field("QTY").Value().ToDouble());
    }
    rs->Close();
    return out;
  }
  ObjectPtr Services() {
    auto sys = Make("Kernwal.CSystem");
    sys->Let("DatabaseName", Variant("MSSQLSERVER"));
    return sys;
  }
};

TEST_P(KeysTest, TheCloseFilesEverySpellingUnderOneKey) {
  Part("P1");
  Part("pm");  // a master spelled in lower case
  struct Case {
    const char* name;
    std::vector<Movement> moves;
    const char* balances;
  } cases[] = {
      {"a receipt under d1 and an issue of p1 under D1",
       {{kReceipt, "d1", "", "P1", 10, 2}, {kIssue, "D1", "", "p1", -3, 0}},
       "STK027CLOSE|D1|P1|7|0|0\nSTKCLOSEALL|NULL|P1|7|2|0\n"},
      {"P1 and p1 in one department give one line",
       {{kReceipt, "D2", "", "P1", 10, 0}, {kIssue, "D2", "", "p1", -3, 0}},
       "STK027CLOSE|D2|P1|7|0|0\nSTKCLOSEALL|NULL|P1|7|0|0\n"},
      {"rows of one spelling take the master's",
       {{kReceipt, "d3", "", "p1", 4, 3}, {kReceipt, "D3", "", "PM", 1, 0}},
       "STK027CLOSE|D3|P1|4|0|0\nSTK027CLOSE|D3|pm|1|0|0\nSTKCLOSEALL|NULL|P1|4|3|0\nSTKCLOSEALL|NULL|pm|1|0|0\n"},
      {"a transfer into d1 meets D1's own lines",
       {{kReceipt, "D1", "", "P1", 5, 0}, {kTransfer, "d2", "d1", "p1", -2, 0}},
       "STK027CLOSE|D1|P1|7|0|0\nSTK027CLOSE|D2|P1|-2|0|0\nSTKCLOSEALL|NULL|P1|5|0|0\n"},
      {"the average price over p1 and P1 receipts",
       {{kReceipt, "D1", "", "p1", 10, 2}, {kReceipt, "d1", "", "P1", 10, 4}},
       "STK027CLOSE|D1|P1|20|0|0\nSTKCLOSEALL|NULL|P1|20|3|0\n"},
      {"a part without a master row, under d1 and D1",
       {{kReceipt, "d1", "", "x9", 1, 0}, {kReceipt, "D1", "", "x9", 2, 0}},
       "STK027CLOSE|D1|x9|3|0|0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStock();
    Book(c.moves);
    ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
    EXPECT_EQ(Balances("2026/02/01"), c.balances);
  }
}

// A mixed-case history closed by the run, and the same period summed by the
// per-department statements one department at a time: the same lines, each
// part once per department in its master's spelling, and the valued
// balance priced as the per-part services price it.
TEST_P(KeysTest, TheCloseRunMatchesThePerDepartmentStatements) {
  const char* masters[] = {"P1", "P2", "p3", "Q4"};
  for (int i = 0; i < 4; ++i) Part(masters[i], 1, i % 2);
  const char* spellings[] = {"P1", "p1", "P2", "p2", "p3", "P3", "Q4", "q4", "x9"};
  const char* departments[] = {"D1", "d1", "D2", "d2", "d3"};
  for (int j = 0; j < 60; ++j) {
    const char* part = spellings[(j * 7) % 9];
    const char* from = departments[j % 5];
    const int kind = j % 4;
    if (kind == 3) {
      Move(kTransfer, "2026/01/10", from, departments[(j + 2) % 5], part, -(1 + j % 3));
    } else {
      char date[16];
      std::snprintf(date, sizeof date, "2026/01/%02d", 1 + j % 28);  // no part has two receipts on one day
      Move(kind == 2 ? kIssue : kReceipt, date, from, "", part,
           kind == 2 ? -(1 + j % 4) : 5 + j % 6, kind == 2 ? 0 : 1 + (j % 5) / 2.0);
    }
  }
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);

  const std::string head =
      "Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On "
      "STKTRANDT.TRANNO=STKTRANHD.TRANNO ";
  const std::string window = " STKTRANHD.TRANDT>'2000/01/01' AND STKTRANHD.TRANDT<='2026/01/31'";
  std::map<std::string, double> total;
  for (const char* d : {"D1", "D2", "D3"}) {
    SCOPED_TRACE(d);
    const auto a = SumsOf(head + " Where  STKTRANHD.DEPTNOFR='" + d + "' And" + window +
                          " AND  STKTRANHD.TRANTYPE<>'STKCLOSEALL' GROUP BY STKTRANDT.PARTNO Order by STKTRANDT.PARTNO");
    const auto b = SumsOf(head + " Where  STKTRANHD.DEPTNOTO='" + d + "' And STKTRANHD.TRANTYPE='STK024MRPL' And" +
                          window + "  GROUP BY STKTRANDT.PARTNO Order by STKTRANDT.PARTNO");
    std::map<std::string, double> expected = a;
    for (const auto& [p, q] : b) expected[p] -= q;  // transfers in are stored negative under the sender
    const auto written = Lines("Select STKTRANDT.PARTNO, STKTRANDT.QTY From STKTRANDT Inner Join STKTRANHD On "
                               "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANTYPE='STK027CLOSE' And "
                               "STKTRANHD.DEPTNOFR='" + std::string(d) + "'");
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [p, q] : expected) {
      ASSERT_TRUE(written.count(p)) << p;
      std::string spelled = p;
      for (const char* m : masters)
        if (FoldKey(m) == p) spelled = m;
      EXPECT_EQ(written.at(p), spelled + "|" + vb::FormatDouble(q));
      total[p] += q;
    }
  }
  // One balance per department, filed under its DEPARTS spelling.
  EXPECT_EQ(Rows("Select DEPTNOFR From STKTRANHD Where TRANTYPE='STK027CLOSE' Order By DEPTNOFR"), "D1\nD2\nD3\n");
  auto sys = Services();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(masters[i]);
    Args args{Variant(masters[i]), Variant("'2026/01/31'"), Variant("'2000/01/01'"), Variant(cn_), Variant(int16_t{1})};
    const double price = sys->Call(i % 2 ? "GetLastUprice" : "GetAvgUprice", args).ToDouble();
    EXPECT_GT(price, 0);
    EXPECT_EQ(Rows("Select STKTRANDT.PARTNO, STKTRANDT.QTY, STKTRANDT.UPRICE From STKTRANDT Inner Join STKTRANHD On "
                   "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANTYPE='STKCLOSEALL' And STKTRANDT.PARTNO=" +
                   vb::Quote(masters[i])),
              std::string(masters[i]) + "|" + vb::FormatDouble(total[FoldKey(masters[i])]) + "|" +
                  vb::FormatDouble(price) + "\n");
  }
}

// The count posting finds the book of a counted part whatever the case of
// its number in the stock lines and in the count line, as the per-part
// statements do; the posting is spelled as the count line.
TEST_P(KeysTest, TheCountPostingMatchesThePerPartStatements) {
  for (const char* p : {"P1", "P2", "P3", "P4"}) Part(p);
  Book({{kReceipt, "D1", "", "P1", 10, 0}});
  Sql("Insert Into STKCHECKHD (CHECKNO, CHECKDT, DEPTNO, ADDBY) Values ('C1', '2026/01/10', 'D1', 'u1')");
  Sql("Insert Into STKCHECKDT (CHECKNO, PARTNO, QTY, UPRICE) Values ('C1', 'p1', 8, 0)");
  auto approve = [&](const char* no) {
    auto o = MakeStock("CCheckHead");
    return o->Call("Update", {Variant(no), Variant(Names({"STATUSSN"})), Variant(Values({Variant(1)})),
                              Variant("APPROVED")})
        .ToDouble();
  };
  ASSERT_EQ(approve("C1"), 100);
  EXPECT_EQ(Rows("Select STKTRANDT.PARTNO, STKTRANDT.QTY From STKTRANDT Inner Join STKTRANHD On "
                 "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANTYPE='STKCHECKISS'"),
            "p1|-2\n");
  EXPECT_EQ(Scalar("Select SUM(STKTRANDT.QTY) From STKTRANDT Inner Join STKTRANHD On "
                   "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.DEPTNOFR='D1' And STKTRANDT.PARTNO='P1'")
                .ToDouble(),
            8);
  // Approved again: the book now reads 8, nothing is left to post.
  ASSERT_EQ(approve("C1"), 100);
  EXPECT_EQ(Count("STKTRANHD", "TRANTYPE='STKCHECKISS'"), 1);

  // A mixed-case history against the per-part statements.
  ClearStock();
  Book({{kReceipt, "d2", "", "p2", 6, 0},
        {kReceipt, "D2", "", "P2", 4, 0},
        {kIssue, "D2", "", "p3", -2, 0},
        {kTransfer, "D1", "d2", "P3", -5, 0},
        {kTransfer, "d1", "D2", "p4", -1, 0},
        {kReceipt, "d2", "", "P4", 3, 0}});
  Sql("Insert Into STKCHECKHD (CHECKNO, CHECKDT, DEPTNO, ADDBY) Values ('C2', '2026/01/10', 'D2', 'u1')");
  for (const char* line : {"('C2', 'P2', 1, 0)", "('C2', 'p3', 1, 0)", "('C2', 'p4', 9, 0)", "('C2', 'P1', 0, 0)"})
    Sql(std::string("Insert Into STKCHECKDT (CHECKNO, PARTNO, QTY, UPRICE) Values ") + line);
  const std::string head =
      "Select SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO ";
  const std::string window = " And STKTRANHD.TRANDT>'2004/01/01' And STKTRANHD.TRANDT<='2026/01/10'";
  std::string expected;
  const std::pair<const char*, double> counted_lines[] = {{"P2", 1}, {"p3", 1}, {"p4", 9}};
  for (const auto& [part, counted] : counted_lines) {
    const Variant own = Scalar(head + " Where  STKTRANHD.DEPTNOFR='D2'" + window + " AND STKTRANDT.PARTNO='" + part + "'");
    const Variant in = Scalar(head + " Where  STKTRANHD.DEPTNOTO='D2'" + window +
                              " And STKTRANHD.TRANTYPE='STK024MRPL' AND STKTRANDT.PARTNO='" + part + "'");
    const double book = (own.IsNull() ? 0 : own.ToDouble()) - (in.IsNull() ? 0 : in.ToDouble());
    expected += std::string(part) + "|" + vb::FormatDouble(counted - book) + "\n";
  }
  EXPECT_EQ(expected, "P2|-9\np3|-2\np4|5\n");
  ASSERT_EQ(approve("C2"), 100);
  EXPECT_EQ(Rows("Select STKTRANDT.PARTNO, STKTRANDT.QTY From STKTRANDT Inner Join STKTRANHD On "
                 "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANTYPE='STKCHECKISS' Order By STKTRANDT.PARTNO"),
            expected);
}

INSTANTIATE_TEST_SUITE_P(Db, KeysTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
