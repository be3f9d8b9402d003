// Part and order numbers spelled in two letter cases in the production-order
// reports, against the statements that the reports stand for, run one by
// one on the same database, which compares such numbers without regard to
// case.
#include <gtest/gtest.h>

#include "reports_db.h"

namespace reports_test {
namespace {

class KeyCase : public ReportsDb {
 protected:
  // The first column of the first row of a statement, as a number.
  double Number(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    const double v = rs->EOF() || rs->Field(0).Value().IsNull() ? 0 : rs->Field(0).Value().ToDouble();
    rs->Close();
    return v;
  }
  void Order(const std::string& cono) {
    Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN,STATUSDT,EDITDT) Values (" + Lit(cono) +
        ",1,0,2,'2026/02/10','2026/03/05')");
  }
};

// Receipts from production of the line's part under either spelling.
TEST_P(KeyCase, LineReportReceivesEitherSpelling) {
  Order("MX");
  OrderLine("MX", 1, "BIKE", 5, "C-9");
  Tran("R1", "STK022REVMO", "2026/01/05", 1, "bike", 3, "mx");
  Tran("R2", "STK022REVMO", "2026/01/07", 1, "BIKE", 2, "MX");
  const double expected = Number(
      "SELECT SUM(STKTRANDT.QTY) FROM STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE "
      "STKTRANHD.TRANTYPE='STK022REVMO' AND STKTRANDT.REFERENCE='MX' AND STKTRANDT.PARTNO='BIKE'");
  ASSERT_EQ(expected, 5);
  auto o = Make("Gantor.CMOTranDT");
  auto rs = Call(o, "FetchMOTranDT", {Variant("MX")});
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Cols(*rs, {"SN", "PARTNO", "REVQTY"}), "1|BIKE|" + vb::FormatDouble(expected) + "\n");
}

// A part issued under two spellings is one row, spelled as PARTS spells it,
// with the issues and the purchases of both spellings.
TEST_P(KeyCase, MaterialCostSumsEitherSpelling) {
  Order("MX");
  OrderLine("MX", 1, "frame", 1, "C-9");
  Tran("I1", "STK020MISS", "2026/01/05", 1, "frame", -4, "MX");
  Tran("I2", "STK020MISS", "2026/01/06", 1, "FRAME", -6, "mx");
  Tran("B5", "STK010POREV", "2026/01/02", 1, "frame", 10, "PO1", "mx", 2);
  Tran("B6", "STK010POREV", "2026/01/03", 1, "Frame", 30, "PO1", "(c-9)", 3);
  const double issued = -Number(
      "Select SUM(STKTRANDT.QTY) AS QTY From STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO  "
      "WHERE STKTRANDT.REFERENCE='MX' AND STKTRANDT.PARTNO='FRAME' AND (STKTRANHD.TRANTYPE='STK020MISS' OR "
      "STKTRANHD.TRANTYPE='STK021RTN1') AND STKTRANHD.STATUSSN>0 AND STKTRANHD.STATUSSN<3");
  const std::string bought =
      " From (STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN POHD ON "
      "STKTRANDT.REFERENCE=POHD.PONO  WHERE STKTRANHD.STATUSSN=1 AND ((STKTRANDT.MONO='MX' OR "
      "STKTRANDT.MONO='(C-9)') AND STKTRANHD.TRANTYPE='STK010POREV' AND STKTRANDT.UPRICE>0) AND "
      "STKTRANDT.PARTNO='FRAME'";
  const double price = Number("Select SUM(STKTRANDT.QTY*STKTRANDT.UPRICE)" + bought) /
                       Number("Select SUM(STKTRANDT.QTY)" + bought);
  ASSERT_EQ(issued, 10);
  ASSERT_EQ(price, 2.75);
  auto o = Make("Gantor.CMOTranDT");
  auto rs = Call(o, "FetchMOMateCostSum", {Variant("MX")});
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Cols(*rs, {"PARTNO", "ISSQTY", "UPRICE"}),
            "FRAME|" + vb::FormatDouble(issued) + "|" + vb::FormatDouble(price) + "\n");
}

// An ordered part on lines of two spellings is one assembly, spelled as
// PARTS spells it; its components' issues under another spelling are found.
TEST_P(KeyCase, BomCostMatchesEitherSpelling) {
  Order("MX");
  OrderLine("MX", 1, "bike", 4, "C-9");
  OrderLine("MX", 2, "BIKE", 6, "C-9");
  Tran("I1", "STK020MISS", "2026/01/05", 1, "frame", -7, "MX");
  Tran("I2", "STK020MISS", "2026/01/06", 1, "Frame", -3, "mx");
  // The ordered quantity of the part and the issued quantity of FRAME, by
  // the Part's grouped statements.
  const double ordered = Number("SELECT SUM(COQTY+TEMPLETQTY) AS QTY FROM CODETAIL  WHERE CONO='MX' AND PARTNO='BIKE'");
  const double issued = Number(
      "Select SUM(-STKTRANDT.QTY) From STKTRANDT INNER JOIN STKTRANHD ON STKTRANDT.TRANNO=STKTRANHD.TRANNO WHERE "
      "STKTRANHD.STATUSSN=1 AND STKTRANDT.REFERENCE='MX' AND STKTRANDT.PARTNO='FRAME'");
  ASSERT_EQ(ordered, 10);
  ASSERT_EQ(issued, 10);
  auto o = Make("Gantor.CMOTranDT");
  auto rs = Call(o, "MFBomCostSum", {Variant("MX")});
  ASSERT_TRUE(rs) << Desc(o);
  // FRAME: x = 10 x 1 = M, so the row takes the whole issued quantity.
  std::string frame;
  for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
    EXPECT_EQ(rs->Field("ASSMNO").Value(), Variant("BIKE"));
    if (rs->Field("PARTNO").Value() == Variant("FRAME"))
      frame = rs->Field("REQQTY").Value().ToString() + "|" + rs->Field("QTY").Value().ToString();
  }
  EXPECT_EQ(frame, vb::FormatDouble(ordered) + "|" + vb::FormatDouble(issued));
}

INSTANTIATE_TEST_SUITE_P(Db, KeyCase, erp::test::Backends(), erp::test::BackendName);

}  // namespace
}  // namespace reports_test
