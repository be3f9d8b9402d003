// The close run and the close record: the department balances (own lines
// less transfers in, one line per part), the valued balance with its prices
// (an opening balance averaged with the period's receipts), the edge cases
// of the run, the orphans it removes and the earlier balances it keeps, the
// approval cascade and Delete.
#include <gtest/gtest.h>

#include "close_fixture.h"
#include "erp/data/trace.h"

namespace stock_test {
namespace {

class CloseTest : public CloseDb {};

TEST_P(CloseTest, DepartmentBalancesMergeOwnLinesAndTransfersIn) {
  for (const char* p : {"P0", "P1", "P2", "P3", "P4", "P5"}) Part(p);
  Move("STK010POREV", "2026/01/05", "D1", "", "P1", 4);
  Move("STK010POREV", "2026/01/05", "D1", "", "P3", 6, 0, 0);  // unapproved counts
  Move("STK010POREV", "2026/01/05", "D1", "", "P5", 10);
  for (const char* p : {"P0", "P2", "P4"}) Move("STK024MRPL", "2026/01/06", "D2", "D1", p, -2);
  Move("STK024MRPL", "2026/01/06", "D2", "D1", "P5", -3);      // a part in both lists: 10 + 3
  Move("STK020MISS", "2026/01/07", "D1", "", "P1", -4, 0, 3);  // cancelled counts: P1 sums to 0
  Move("STK010POREV", "2026/02/01", "D1", "", "P1", 99);       // after the close
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
  EXPECT_EQ(Balances("2026/02/01"),
            "STK027CLOSE|D1|P0|2|0|0\n"
            "STK027CLOSE|D1|P1|0|0|0\n"
            "STK027CLOSE|D1|P2|2|0|0\n"
            "STK027CLOSE|D1|P3|6|0|0\n"
            "STK027CLOSE|D1|P4|2|0|0\n"
            "STK027CLOSE|D1|P5|13|0|0\n"
            "STK027CLOSE|D2|P0|-2|0|0\n"
            "STK027CLOSE|D2|P2|-2|0|0\n"
            "STK027CLOSE|D2|P4|-2|0|0\n"
            "STK027CLOSE|D2|P5|-3|0|0\n"
            "STKCLOSEALL|NULL|P0|0|0|0\n"
            "STKCLOSEALL|NULL|P1|0|0|0\n"
            "STKCLOSEALL|NULL|P2|0|0|0\n"
            "STKCLOSEALL|NULL|P3|6|0|0\n"
            "STKCLOSEALL|NULL|P4|0|0|0\n"
            "STKCLOSEALL|NULL|P5|10|0|0\n");
  // D3 had no movement: no transaction; the close row as the client gave it.
  EXPECT_EQ(Count("STKTRANHD", "TRANTYPE='STK027CLOSE' And DEPTNOFR='D3'"), 0);
  EXPECT_EQ(Rows("Select STATUSSN, ADDBY From STKCLOSEHD"), "0|u1\n");
  // The key series served three departments and the valued balance.
  EXPECT_EQ(Scalar("Select KEYID From TABLEKEY Where TABLENM='STK027CLOSE'").ToLong(), 5);
}

// A balance of many lines goes out in several statements; each row holds
// the values of the single-row statement, and a lone row is that statement.
TEST_P(CloseTest, GeneratedStatementsOfALargeBalance) {
  Part("P0");
  Move("STK024MRPL", "2026/01/06", "D2", "D1", "P0", -2);  // D1: a line only of transfers in
  std::string parts = "Insert Into PARTS (PARTNO, PARTNM, MTYPESN, PRICETYPESN) Values ";
  std::string lines = "Insert Into STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, QTY, UPRICE) Values ";
  for (int i = 0; i < 1001; ++i) {
    const std::string no = "Q" + std::to_string(10000 + i);
    parts += std::string(i ? "," : "") + "('" + no + "', 'n', 1, 0)";
    lines += std::string(i ? "," : "") + "('R1', '', 0, '" + no + "', " + std::to_string(i % 5) + ", 2)";
  }
  Sql(parts);
  Head("R1", "STK010POREV", "2026/01/05", "D1");
  Sql(lines);
  erp::data::StatementRecorder rec;
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
  const std::string today = "'" + vb::FormatDate(vb::Today()) + "'";
  auto key = [&](const char* dept) {
    return Scalar(std::string("Select TRANNO From STKTRANHD Where TRANTYPE='STK027CLOSE' And DEPTNOFR='") + dept + "'")
        .ToString();
  };
  const std::string all = Scalar("Select TRANNO From STKTRANHD Where TRANTYPE='STKCLOSEALL'").ToString();
  const std::string users = "'u1'," + today + ",'u1'," + today + ")";
  std::vector<std::string> d1, d2, valued;
  for (const auto& t : rec.texts()) {
    if (t.rfind("Insert Into STKTRANDT (", 0) == 0) (t.find("Values('" + key("D1")) != std::string::npos ? d1 : d2).push_back(t);
    if (t.rfind("INSERT INTO STKTRANDT(", 0) == 0) valued.push_back(t);
  }
  EXPECT_EQ(std::vector<std::string>{"Insert Into STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY,UPRICE,ADDBY,ADDDT,EDITBY,"
                                     "EDITDT) Values('" + key("D2") + "','',0,'P0',-2, 0 ," + users},
            d2);
  // 1,002 lines, 100 to a statement: ten full statements and one of two.
  auto rows = [](const std::string& statement) {
    size_t n = 1;
    for (size_t at = statement.find("),("); at != std::string::npos; at = statement.find("),(", at + 1)) ++n;
    return n;
  };
  const std::vector<size_t> sizes{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 2};
  std::vector<size_t> d1_rows, valued_rows;
  for (const auto& t : d1) d1_rows.push_back(rows(t));
  for (const auto& t : valued) valued_rows.push_back(rows(t));
  EXPECT_EQ(d1_rows, sizes);
  ASSERT_EQ(d1.size(), sizes.size());
  EXPECT_EQ(d1[0].substr(0, d1[0].find("),(") + 1),
            "Insert Into STKTRANDT (TRANNO,REFERENCE,SN,PARTNO,QTY,UPRICE,ADDBY,ADDDT,EDITBY,EDITDT) Values('" +
                key("D1") + "','',0,'P0',2,0," + users);
  EXPECT_NE(d1.back().find("),('" + key("D1") + "','',0,'Q11000',0, 0 ," + users), std::string::npos);
  EXPECT_EQ(valued_rows, sizes);  // 1,002 valued lines
  ASSERT_EQ(valued.size(), sizes.size());
  EXPECT_EQ(valued[0].substr(0, valued[0].find("),(") + 1),
            "INSERT INTO STKTRANDT(TRANNO,REFERENCE,SN,PARTNO,QTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) VALUES('" + all +
                "','',0,'P0',0,0,'Month`s close'," + users);
  EXPECT_EQ(Count("STKTRANDT", "TRANNO='" + key("D1") + "'"), 1002);
  EXPECT_EQ(Count("STKTRANDT", "TRANNO='" + all + "'"), 1002);
  EXPECT_EQ(Scalar("Select SUM(QTY) From STKTRANDT Where TRANNO='" + all + "'").ToDouble(), 2000);
}

TEST_P(CloseTest, PricesOfTheValuedBalanceAcrossTwoCloses) {
  Part("AVG", 1, 0);
  Part("LAST", 1, 1);
  Part("GONE");  // moved, then removed from the part master
  Move("STK010POREV", "2026/01/05", "D1", "", "AVG", 10, 2);
  Move("STK010POREV", "2026/01/05", "D1", "", "LAST", 5, 7);
  Move("STK010POREV", "2026/01/05", "D1", "", "GONE", 1, 1);
  Sql("Delete From PARTS Where PARTNO='GONE'");
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
  EXPECT_EQ(Balances("2026/02/01"),
            "STK027CLOSE|D1|AVG|10|0|0\nSTK027CLOSE|D1|GONE|1|0|0\nSTK027CLOSE|D1|LAST|5|0|0\n"
            "STKCLOSEALL|NULL|AVG|10|2|0\nSTKCLOSEALL|NULL|LAST|5|7|0\n");
  ASSERT_EQ(Approve("2026/01/31").ToDouble(), 100);
  // February: the opening 10 @ 2.00 and a receipt of 10 @ 4.00 average 3.00;
  // the last price of a part without receipts is its opening price.
  Move("STK010POREV", "2026/02/10", "D1", "", "AVG", 10, 4);
  ASSERT_EQ(Close("2026/02/28").ToDouble(), 100) << Desc(last_);
  EXPECT_EQ(Balances("2026/03/01"),
            "STK027CLOSE|D1|AVG|20|0|0\nSTK027CLOSE|D1|GONE|1|0|0\nSTK027CLOSE|D1|LAST|5|0|0\n"
            "STKCLOSEALL|NULL|AVG|20|3|0\nSTKCLOSEALL|NULL|LAST|5|7|0\n");
  // The approved January balances stay approved.
  EXPECT_EQ(Count("STKTRANHD", "TRANDT=" + DateText("2026/02/01") + " And STATUSSN=1"), 2);
}

// The valued balance reads the period's prices for all parts at once; each
// price must be the one that the per-part valuation services give the part.
TEST_P(CloseTest, ValuedBalanceMatchesThePerPartServices) {
  Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT, STATUSSN) Values ('USD1', 'USD', " + DateText("2026/01/02") + ", 1)");
  Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT, STATUSSN) Values ('EUR1', 'EUR', " + DateText("2026/01/02") + ", 1)");
  Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT, STATUSSN) Values ('LOC1', '', " + DateText("2026/01/02") + ", 1)");
  Sql("Insert Into CURATE (CURRENCYNM, INUREDT, EXRATE) Values ('USD', " + DateText("2025/01/01") + ", 7)");
  // EUR has no rate: an average adds its amount unconverted, a last price passes it over.
  int n = 0;
  auto receipt = [&](const char* part, const char* po, const char* date, double qty, double price) {
    const std::string no = "RV" + std::to_string(++n);
    Head(no, "STK010POREV", date);
    Line(no, po, 1, part, qty, price);
  };
  const char* parts[] = {"A1", "A2", "A3", "L1", "L2", "L3"};
  for (const char* p : parts) Part(p, 1, p[0] == 'L' ? 1 : 0);
  Sql("Insert Into STKCLOSEHD (CLOSEDT, STATUSSN) Values (" + DateText("2025/12/31") + ", 1)");
  Head("OPEN", "STKCLOSEALL", "2026/01/01", "", "", 1);
  for (const char* p : parts) Line("OPEN", "", 0, p, 3, 1.1);
  for (const char* p : parts) {
    receipt(p, "USD1", "2026/01/03", 4, 14.7);
    receipt(p, "EUR1", "2026/01/04", 2, 3.3);
    receipt(p, "LOC1", "2026/01/05", 5, 0.7);
    receipt(p, "NOPO", "2026/01/06", 1, 2.9);
    receipt(p, "NOPO", "2026/01/07", 3, 0);  // no price
  }
  receipt("A2", "USD1", "2026/02/03", 9, 99);  // after the close
  receipt("L2", "EUR1", "2026/01/20", 1, 5);   // the newest, without a rate
  receipt("L3", "USD1", "2026/01/21", 1, 21);  // the newest, converted
  Head("CNT", "STKCHECKISS", "2026/01/10");
  Line("CNT", "C1", 0, "A3", 2, 1.9);
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100) << Desc(last_);
  // The services' own rate lookups go through the system library's shared
  // objects: a business object's first call there sets them up.
  auto dept = Make("Kernwal.CDept");
  dept->Let("SystemDatabase", Variant("MSSQLSERVER"));
  dept->Call("Read", {Variant("D1"), Variant(Names({})), Variant(Values({}))});
  auto sys = Make("Kernwal.CSystem");
  sys->Let("DatabaseName", Variant("MSSQLSERVER"));
  for (const char* p : parts) {
    SCOPED_TRACE(p);
    Args a{Variant(p), Variant("'2026/01/31'"), Variant("'2025/12/31'"), Variant(cn_), Variant(int16_t{1})};
    const double expected = sys->Call(p[0] == 'L' ? "GetLastUprice" : "GetAvgUprice", a).ToDouble();
    const Variant got = Scalar("Select STKTRANDT.UPRICE From STKTRANDT Inner Join STKTRANHD On "
                               "STKTRANDT.TRANNO=STKTRANHD.TRANNO Where STKTRANHD.TRANTYPE='STKCLOSEALL' And "
                               "STKTRANHD.TRANDT=" + DateText("2026/02/01") + " And STKTRANDT.PARTNO=" + vb::Quote(p));
    EXPECT_GT(expected, 0);
    // Written in the plain text form of a number, as the per-part path writes it.
    EXPECT_EQ(vb::FormatDouble(got.ToDouble()), vb::FormatDouble(expected));
  }
}

TEST_P(CloseTest, RunsThatEndBeforeWriting) {
  Part("P1");
  Move("STK010POREV", "2026/01/05", "D1", "", "P1", 4);
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100);
  // An orphan: an unapproved balance that no recorded close dates.
  Head("ORPHAN", "STK027CLOSE", "2025/07/01", "D1", "", 0);
  Line("ORPHAN", "", 0, "P1", 1);
  const std::string before = Everything();
  struct Case {
    const char* date;
    const char* user;
    float err;
    const char* desc;
    bool drop_departments;
  } cases[] = {{"2026/01/31", "u1", 10000004, "Record has existed!", false},
               {"2026/02/28", "u2", 10000016, "Power limited,can't pass!", false},
               {"2026/02/28", "u1", 1, "Department have not been setted", true},
               {"not a date", "u1", 13, nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    if (c.drop_departments) Sql("Delete From DEPARTS");
    EXPECT_EQ(Close(c.date, c.user).ToDouble(), 0);
    EXPECT_EQ(Err(last_), c.err);
    if (c.desc) { EXPECT_EQ(Desc(last_), c.desc); }
    EXPECT_EQ(Everything(), before);
  }
  auto o = MakeStock("CStockClose");
  EXPECT_EQ(o->Call("Insert", {Variant("2026/02/28"), Variant(Names({"CLOSEDT"})), Variant(Values({}))}).ToDouble(), 0);
  EXPECT_EQ(Err(o), 10000002);
}

TEST_P(CloseTest, OrphansGoAndAnUnapprovedEarlierCloseKeepsItsBalances) {
  Part("P1");
  Move("STK010POREV", "2026/01/05", "D1", "", "P1", 4);
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100);  // never approved
  Head("ORPHAN", "STKCLOSEALL", "2025/07/01", "", "", 0);
  Line("ORPHAN", "", 0, "P1", 1);
  Head("KEPT", "STKCLOSEALL", "2025/06/01", "", "", 1);  // approved: no orphan
  Line("KEPT", "", 0, "P1", 1);
  Move("STK010POREV", "2026/02/05", "D1", "", "P1", 1);
  ASSERT_EQ(Close("2026/02/28").ToDouble(), 100) << Desc(last_);
  // January's balance opens February: 4 + 1.
  EXPECT_EQ(Balances("2026/02/01"), "STK027CLOSE|D1|P1|4|0|0\nSTKCLOSEALL|NULL|P1|4|0|0\n");
  EXPECT_EQ(Balances("2026/03/01"), "STK027CLOSE|D1|P1|5|0|0\nSTKCLOSEALL|NULL|P1|5|0|0\n");
  EXPECT_EQ(Count("STKTRANHD", "TRANNO='ORPHAN'"), 0);
  EXPECT_EQ(Count("STKTRANDT", "TRANNO='ORPHAN'"), 0);
  EXPECT_EQ(Count("STKTRANHD", "TRANNO='KEPT'"), 1);
}

TEST_P(CloseTest, ACloseBeforeTheNewestStartsAfterTheCloseBeforeIt) {
  Part("P1");
  Move("STK010POREV", "2026/01/05", "D1", "", "P1", 4);
  Move("STK010POREV", "2026/02/05", "D1", "", "P1", 1);
  ASSERT_EQ(Close("2026/02/28").ToDouble(), 100);
  ASSERT_EQ(Approve("2026/02/28").ToDouble(), 100);
  // The first period starts after 2000/01/01.
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100);
  EXPECT_EQ(Balances("2026/02/01"), "STK027CLOSE|D1|P1|4|0|0\nSTKCLOSEALL|NULL|P1|4|0|0\n");
  EXPECT_EQ(Balances("2026/03/01"), "STK027CLOSE|D1|P1|5|0|1\nSTKCLOSEALL|NULL|P1|5|0|1\n");
}

TEST_P(CloseTest, AValuationErrorFailsTheClose) {
  Part("MADE", 2, 2);  // costed from its bill of material, which contains itself
  Part("SUB", 2, 2);
  Bom("MADE", "SUB", 1);
  Bom("SUB", "MADE", 1);
  Move("STK010POREV", "2026/01/05", "D1", "", "MADE", 4);
  const std::string before = Everything();
  EXPECT_EQ(Close("2026/01/31").ToDouble(), 0);
  EXPECT_EQ(Err(last_), 10000015);
  EXPECT_EQ(Everything(), before);
}

TEST_P(CloseTest, ApprovalCascadeAndDelete) {
  Part("P1");
  Move("STK010POREV", "2026/01/05", "D1", "", "P1", 4);
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100);
  Move("STK010POREV", "2026/02/05", "D1", "", "P1", 1);
  ASSERT_EQ(Close("2026/02/28").ToDouble(), 100);
  Head("OTHER", "STK010POREV", "2026/03/01", "D1", "", 0);  // another type on the balance date
  // Any status word runs the cascade: earlier closes and this close's balances.
  Grant("H3", "STK027CLOSE", "00000001");
  auto o = MakeStock("CStockClose", "u3");
  ASSERT_EQ(o->Call("Update", {Variant("2026/02/28"), Variant(Names({"ADDBY"})), Variant(Values({Variant("u1")})),
                               Variant("UNAPPROVED")})
                .ToDouble(),
            100)
      << Desc(o);
  EXPECT_EQ(Rows("Select STATUSSN From STKCLOSEHD Order By CLOSEDT"), "1\n0\n");
  EXPECT_EQ(Count("STKTRANHD", "TRANDT=" + DateText("2026/03/01") + " And STATUSSN=1"), 2);
  EXPECT_EQ(Count("STKTRANHD", "TRANDT=" + DateText("2026/02/01") + " And STATUSSN=0"), 2);
  auto plain = MakeStock("CStockClose", "u3");
  EXPECT_EQ(plain->Call("Update", {Variant("2026/02/28"), Variant(Names({"ADDBY"})), Variant(Values({Variant("u1")})),
                                   Variant("approved")})
                .ToDouble(),
            0);
  EXPECT_EQ(Err(plain), 10000016);

  auto d = MakeStock("CStockClose");
  EXPECT_EQ(d->Call("Delete", {Variant("2026/02/28")}).ToDouble(), 100) << Desc(d);
  EXPECT_EQ(Balances("2026/03/01"), "");
  EXPECT_EQ(Count("STKTRANHD", "TRANNO='OTHER'"), 1);
  EXPECT_EQ(Count("STKCLOSEHD"), 1);
  EXPECT_EQ(d->Call("Delete", {Variant("31st of January")}).ToDouble(), 0);
  EXPECT_EQ(Err(d), 13);
  EXPECT_EQ(Count("STKCLOSEHD"), 1);

  Variant names(Names({"x"})), values(Values({Variant(1)}));
  Args read{Variant("2026/02/28"), names, values};
  EXPECT_EQ(d->Call("Read", read).ToDouble(), 100);
  EXPECT_EQ(Err(d), 10000003);
  EXPECT_EQ(AsCollection(read.values[1])->Count(), 0);
  Args found{Variant("2026/01/31"), names, values};
  d->Call("Read", found);
  EXPECT_EQ(AsCollection(found.values[1])->Item(Variant(1)).ToString(), "CLOSEDT");
}

TEST_P(CloseTest, TheStepsCalledDirectlyUseTheLastRunsDates) {
  Part("P1");
  Move("STK010POREV", "2026/01/05", "D1", "", "P1", 4);
  ASSERT_EQ(Close("2026/01/31").ToDouble(), 100);
  ObjectPtr o = last_;
  EXPECT_EQ(o->Call("STKMonthCloseDept", {Variant("K-OWN"), Variant("'2026/01/31'"), Variant("D1")}).ToDouble(), 100);
  EXPECT_EQ(Rows("Select TRANDT, DEPTNOFR, STATUSSN From STKTRANHD Where TRANNO='K-OWN'"),
            Rows("Select TRANDT, DEPTNOFR, STATUSSN From STKTRANHD Where TRANTYPE='STK027CLOSE' And TRANNO<>'K-OWN'"));
  EXPECT_EQ(o->Call("STKMonthClose", {Variant("K-ALL"), Variant("'2026/01/31'")}).ToDouble(), 100);
  EXPECT_EQ(Rows("Select PARTNO, QTY From STKTRANDT Where TRANNO='K-ALL'"), "P1|8\n");
  // A close literal that is no date never reaches a statement.
  EXPECT_EQ(o->Call("STKMonthCloseDept", {Variant("K-BAD"), Variant("'x' Or 1=1"), Variant("D1")}).ToDouble(), 0);
  EXPECT_EQ(Err(o), 13);
}

INSTANTIATE_TEST_SUITE_P(Db, CloseTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
