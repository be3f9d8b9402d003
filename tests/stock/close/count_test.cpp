// The stock count: the book quantity of each counted part (own lines less
// the transfers into the department, of every status, no clamp), the
// posting written on approval and removed on withdrawal, a key series that
// gives no number, and the line checks.
#include <gtest/gtest.h>

#include "erp/data/trace.h"
#include "stock_db.h"

namespace stock_test {
namespace {

class CountTest : public StockDb {
 protected:
  void SetUp() override {
    StockDb::SetUp();
    Sql("Insert Into DEPARTS (DEPTNO, DEPTNM) Values ('D1', 'Store one')");
    Sql("Insert Into DEPARTS (DEPTNO, DEPTNM) Values ('D2', 'Store two')");
    for (const char* p : {"P1", "P2", "P3", "P4"}) Part(p);
  }
  void Counted(const std::string& no, const std::string& dept, const std::string& date,
             std::initializer_list<std::tuple<const char*, const char*, const char*>> lines) {
    Sql("Insert Into STKCHECKHD (CHECKNO, CHECKDT, DEPTNO, ADDBY) Values (" + vb::Quote(no) + "," + DateText(date) +
        "," + vb::Quote(dept) + ",'u1')");
    for (auto& [part, qty, uprice] : lines)
      Sql("Insert Into STKCHECKDT (CHECKNO, PARTNO, QTY, UPRICE) Values (" + vb::Quote(no) + "," + vb::Quote(part) +
          "," + qty + "," + uprice + ")");
  }
  Variant Approve(const std::string& no, const char* word = "APPROVED") {
    auto o = MakeStock("CCheckHead");
    last_ = o;
    return o->Call("Update", {Variant(no), Variant(Names({"STATUSSN"})), Variant(Values({Variant(1)})), Variant(word)});
  }
  std::string Posted(const std::string& no) {
    return Rows("Select STKTRANDT.PARTNO, STKTRANDT.QTY, STKTRANDT.UPRICE From STKTRANDT Inner Join STKTRANHD On "
                "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANTYPE='STKCHECKISS' And STKTRANHD.REFERENCE=" +
                vb::Quote(no) + " Order By STKTRANDT.PARTNO");
  }
  ObjectPtr last_;
};

TEST_P(CountTest, BookQuantitiesWithTransfersInAndOut) {
  Sql("Insert Into STKCLOSEHD (CLOSEDT, STATUSSN) Values (" + DateText("2026/01/31") + ", 1)");
  Head("OLD", "STK010POREV", "2026/01/20");  // before the last close: outside the window
  Line("OLD", "PO1", 1, "P1", 100);
  Head("R1", "STK010POREV", "2026/02/03", "D1", "", 0);  // unapproved counts too
  Line("R1", "PO1", 1, "P1", 10);
  Head("T1", "STK024MRPL", "2026/02/04", "D1", "D2");  // D1 sends 3 of P1 to D2
  Line("T1", "", 0, "P1", -3);
  Head("I1", "STK020MISS", "2026/02/05", "D1", "", 3);  // cancelled counts too: P2's book is -4
  Line("I1", "MO1", 0, "P2", -4);
  Head("LATE", "STK010POREV", "2026/02/20");  // after the count date
  Line("LATE", "PO1", 1, "P1", 50);
  struct Case {
    const char* no;
    const char* dept;
    std::initializer_list<std::tuple<const char*, const char*, const char*>> lines;
    const char* posted;
  } cases[] = {
      {"C1", "D1", {{"P1", "5", "1.5"}, {"P2", "0", "Null"}, {"P3", "6", "2"}, {"P4", "Null", "1"}},
       "P1|-2|1.5\nP2|4|0\nP3|6|2\n"},
      {"C2", "D2", {{"P1", "3", "1"}}, ""},   // the transfer in: book 3, no difference
      {"C3", "D2", {{"P1", "1", "1"}}, "P1|-2|1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.no);
    Counted(c.no, c.dept, "2026/02/10", c.lines);
    ASSERT_EQ(Approve(c.no).ToDouble(), 100) << Desc(last_);
    EXPECT_EQ(Posted(c.no), c.posted);
  }
  EXPECT_EQ(Rows("Select TRANTYPE, REFERENCE, DEPTNOFR, DEPTNMFR, STATUS, STATUSSN, STATUSBY, MAKEBY, NOTES From "
                 "STKTRANHD Where REFERENCE='C1'"),
            "STKCHECKISS|C1|D1|Store one|Approved|1|SYSTEM|SYSTEM|Stocks check\n");
  EXPECT_EQ(Count("STKTRANHD", "REFERENCE='C2'"), 0);  // no difference: no header
  // Withdrawing the approval removes the posting, lines first.
  EXPECT_EQ(Approve("C1", "UNAPPROVED").ToDouble(), 100);
  EXPECT_EQ(Posted("C1"), "");
  EXPECT_EQ(Count("STKTRANHD", "REFERENCE='C1'"), 0);
}

TEST_P(CountTest, CountsThatPostNothing) {
  Counted("EMPTY", "D1", "2026/02/10", {});
  Counted("NODEPT", "D9", "2026/02/10", {{"P1", "5", "1"}});
  for (const char* no : {"EMPTY", "NODEPT"}) {
    EXPECT_EQ(Approve(no).ToDouble(), 100) << no;
    EXPECT_EQ(Count("STKTRANHD"), 0) << no;
  }
  EXPECT_EQ(Scalar("Select STATUSSN From STKCHECKHD Where CHECKNO='NODEPT'").ToLong(), 1);
}

TEST_P(CountTest, NoKeyNumberStoresNothing) {
  Counted("C1", "D1", "2026/02/10", {{"P1", "5", "1"}});
  Sql("Delete From TABLEKEY Where TABLENM='STKCHECKISS'");
  EXPECT_EQ(Approve("C1").ToDouble(), 0);
  EXPECT_EQ(Err(last_), 10000006);
  EXPECT_EQ(Desc(last_), "Can't retrieve key serial!");
  EXPECT_EQ(Count("STKTRANHD"), 0);
  EXPECT_EQ(Count("STKTRANDT"), 0);
  EXPECT_TRUE(Scalar("Select STATUSSN From STKCHECKHD Where CHECKNO='C1'").IsNull());  // the header change too
}

TEST_P(CountTest, LineChecksAndTheTrimmedDeleteKey) {
  auto o = MakeStock("CCheckDetail");
  EXPECT_EQ(o->Call("Insert", {Variant("C1"), Variant("NOPART"), Variant(Names({"CHECKNO", "PARTNO"})),
                               Variant(Values({Variant("C1"), Variant("NOPART")}))})
                .ToDouble(),
            0);
  EXPECT_EQ(Err(o), 10000025);
  EXPECT_EQ(Desc(o), "Void Part_No.");
  // A line needs no header.
  EXPECT_EQ(o->Call("Insert", {Variant("C1"), Variant("P1"), Variant(Names({"CHECKNO", "PARTNO", "QTY"})),
                               Variant(Values({Variant("C1"), Variant("P1"), Variant(4)}))})
                .ToDouble(),
            100);
  EXPECT_EQ(o->Call("Insert", {Variant("C1"), Variant("P1"), Variant(Names({"CHECKNO"})), Variant(Values({Variant("C1")}))})
                .ToDouble(),
            0);
  EXPECT_EQ(Err(o), 10000004);
  Args del{Variant("  C1 "), Variant("P1")};
  EXPECT_EQ(o->Call("Delete", del).ToDouble(), 100);
  EXPECT_EQ(del.values[0].ToString(), "C1");
  EXPECT_EQ(Count("STKCHECKDT"), 0);
}

TEST_P(CountTest, ValidCloseDtOfTheCount) {
  Sql("Insert Into STKCLOSEHD (CLOSEDT, STATUSSN) Values (" + DateText("2026/01/31") + ", 1)");
  auto o = Make("Hodrin.CCheckHead");  // SystemDatabase never set: the quoted form
  o->Call("ValidCloseDT", {Variant("2026/01/31")});
  EXPECT_EQ(Err(o), 10000112);
  o->Call("ValidCloseDT", {Variant("2026/02/01")});
  EXPECT_EQ(Err(o), 0);
  o->Call("ValidCloseDT", {Variant("2026/01/31'; Delete From STKCLOSEHD; --")});
  EXPECT_EQ(Err(o), 13);
  EXPECT_EQ(Count("STKCLOSEHD"), 1);
}

INSTANTIATE_TEST_SUITE_P(Db, CountTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
