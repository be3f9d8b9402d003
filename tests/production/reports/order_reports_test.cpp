// The order reports over one production order: material transactions
// against the requirement, the BOM cost summary with its allocation, the
// material cost summary, and the order lines' production and shipments;
// with their empty and failing cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "erp/data/trace.h"
#include "reports_db.h"

namespace reports_test {
namespace {

class OrderReports : public ReportsDb {};

TEST_P(OrderReports, MaterialTransactionsAgainstTheRequirement) {
  auto o = Make("Gantor.CMOTranDT");
  data::StatementRecorder rec;
  auto rs = Call(o, "MOTranDTRecs", {Variant("MO1")});
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Cols(*rs, {"PARTNO", "TRANNO", "TRANTYPE", "QTY", "REQQTY", "NOTES", "UPRICE"}),
            "BIKE|T9|STK020MISS|1|NULL|n T9|0\n"  // issued, not required
            "FRAME|T2|STK020MISS|6|15|n T2|3\n"
            "FRAME|T1|STK020MISS|10|15|n T1|3\n"
            "FRAME|T3|STK021RTN1|-1|15|n T3|3\n"
            "GEAR|T10|STK020MISS|1|NULL|n T10|0\n"
            "PAINT|T6|STK020MISS|2|2.475|n T6|10\n"  // tied by MONO only
            "SEAT|NULL|NULL|NULL|15|NULL|0\n"        // required, never issued
            "WHEEL|T4|STK020MISS|45|40|n T4|4\n");
  EXPECT_EQ(rs->Sort(), "PARTNO,TRANDT");
  EXPECT_EQ(rs->ActiveConnection(), nullptr);
  // The price period: the order's status date, after the close before it.
  auto texts = rec.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SELECT CLOSEDT FROM STKCLOSEHD WHERE CLOSEDT<='2026/02/10'"),
            texts.end());
  // The average prices of all six parts in one read.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.find("SUM(STKTRANDT.QTY*STKTRANDT.UPRICE)") != t.npos; }),
            1);

  // Empty reports: no order row, no approved issue.
  Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN) Values ('MO2',1,1,0)");
  for (const char* cono : {"NOSUCH", "MO2"}) {
    auto empty = Call(o, "MOTranDTRecs", {Variant(cono)});
    ASSERT_TRUE(empty) << cono;
    EXPECT_TRUE(empty->EOF() && empty->BOF());
    EXPECT_EQ(Err(o), 0);
  }
  // Settings changed after the first call reach this object's own queries.
  o->Let("SystemDatabase", Variant("MSACCESS"));
  rec.clear();
  ASSERT_TRUE(Call(o, "MOTranDTRecs", {Variant("MO1")}));
  texts = rec.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SELECT CLOSEDT FROM STKCLOSEHD WHERE CLOSEDT<=#2026/02/10#"),
            texts.end());
}

TEST_P(OrderReports, SavedMaterialListAndFailures) {
  auto o = Make("Gantor.CMOTranDT");
  // ISDEFBOM 1: the requirement is the saved list.
  Sql("Update COHD Set ISDEFBOM=1 Where CONO='MO1'");
  Sql("Insert Into MMODTBOM (CONO,PARTNO,BOMLEVEL,QTY,LEADTIME) Values ('MO1','FRAME',1,99,0)");
  auto rs = Call(o, "MOTranDTRecs", {Variant("MO1")});
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Cols(*rs, {"PARTNO", "REQQTY"}), "BIKE|NULL\nFRAME|99\nFRAME|99\nFRAME|99\nGEAR|NULL\nPAINT|NULL\nWHEEL|NULL\n");
  // A status past 1 without a status date, and a requirement that fails.
  Sql("Update COHD Set STATUSDT=NULL, ISDEFBOM=0 Where CONO='MO1'");
  EXPECT_FALSE(Call(o, "MOTranDTRecs", {Variant("MO1")}));
  EXPECT_EQ(Err(o), 94);
  Sql("Update COHD Set STATUSDT='2026/02/10' Where CONO='MO1'");
  Sql("Update ASSMBOM Set URATE=0 Where PARTNO='SEAT'");
  EXPECT_FALSE(Call(o, "MOTranDTRecs", {Variant("MO1")}));
  EXPECT_EQ(Err(o), 11);
  EXPECT_FALSE(Call(o, "MFBomCostSum", {Variant("MO1")}));
  EXPECT_EQ(Err(o), 11);
}

TEST_P(OrderReports, BomCostSummary) {
  auto o = Make("Gantor.CMOTranDT");
  auto rs = Call(o, "MFBomCostSum", {Variant("MO1")});
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Cols(*rs, {"ASSMNO", "PARTNO", "REQQTY", "QTY", "NOTES", "UPRICE"}),
            "|BOLT|0|3|Part_No_Ref: PAINT|1\n"  // the replacement issue
            "BIKE|FRAME|15|15|NULL|3\n"
            "BIKE|PAINT|2.475|0|NULL|10\n"      // issued by MONO only: not counted here
            "BIKE|SEAT|15|0|NULL|0\n"
            "BIKE|WHEEL|30|33.75|NULL|4\n"      // 45 issued for 40 required: 30 + 30 x 0.125
            "GEAR|WHEEL|10|11.25|NULL|4\n");
  rs->MoveLast();
  EXPECT_EQ(rs->Field("TRANDT").Value().ToString(), "1900/01/01");
  EXPECT_EQ(rs->Sort(), "ASSMNO,PARTNM");

  // No order, no lines: Nothing with no error; no issue: empty.
  Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN) Values ('NOLINES',1,0,0)");
  Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN) Values ('NOISSUE',1,0,0)");
  OrderLine("NOISSUE", 1, "BIKE", 1, "NULL");
  for (const char* cono : {"NOSUCH", "NOLINES"}) {
    EXPECT_FALSE(Call(o, "MFBomCostSum", {Variant(cono)})) << cono;
    EXPECT_EQ(Err(o), 0);
  }
  auto empty = Call(o, "MFBomCostSum", {Variant("NOISSUE")});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->EOF());
}

// Two assemblies A (line quantity a) and B (b) share component C (1 each):
// the requirement M = a + b (or 0 with an empty saved list), x = a or b,
// I issued.
TEST_P(OrderReports, AllocationOverTheAssembliesThatShareAComponent) {
  struct Case {
    double a, b, issued;
    int def_bom;
    const char* rows;
  } cases[] = {
      {60, 40, 70, 0, "A|60|60\nB|40|10\n"},   // I < M, I > x: x, then what is left
      {40, 60, 120, 0, "A|40|48\nB|60|72\n"},  // I >= M: x + x x Round((I - M) / M, 3)
      {50, 50, 30, 0, "A|50|30\nB|50|0\n"},    // I <= x: all of it, nothing left
      {5, 5, 7, 1, "A|5|7\nB|5|7\n"},          // M = 0 <= x: the whole group on each row
  };
  auto o = Make("Gantor.CMOTranDT");
  Part("A", "PCS");
  Part("B", "PCS");
  Part("C", "PCS");
  Bom("A", "C", "1");
  Bom("B", "C", "1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    Sql("Delete From COHD Where CONO='AL'");
    Sql("Delete From CODETAIL Where CONO='AL'");
    Sql("Delete From STKTRANDT Where REFERENCE='AL'");
    Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN) Values ('AL',1," + std::to_string(c.def_bom) + ",0)");
    OrderLine("AL", 1, "A", c.a, "NULL");
    OrderLine("AL", 2, "B", c.b, "NULL");
    Tran("AL" + vb::FormatDouble(c.issued) + std::to_string(c.def_bom), "STK020MISS", "2026/01/05", 1, "C", -c.issued,
         "AL");
    auto rs = Call(o, "MFBomCostSum", {Variant("AL")});
    ASSERT_TRUE(rs) << Desc(o);
    EXPECT_EQ(Cols(*rs, {"ASSMNO", "REQQTY", "QTY"}), c.rows);
  }
}

TEST_P(OrderReports, MaterialCostSummary) {
  auto o = Make("Gantor.CMOTranDT");
  auto rs = Call(o, "FetchMOMateCostSum", {Variant("MO1")});
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Err(o), 0);
  // BIKE bought under its line's customer PO; FRAME in USD at rate 2; GEAR
  // (whose line has no customer PO) in a currency without a rate; WHEEL at
  // its average price up to the order's last change (after the 02-28 close).
  EXPECT_EQ(Cols(*rs, {"PARTNO", "REQQTY", "ISSQTY", "UPRICE", "CATEGORYNM", "POQTY"}),
            "BIKE|0|1|5|NULL|NULL\n"
            "FRAME|0|16|1|NULL|NULL\n"  // counts the document of status 2
            "GEAR|0|1|3|NULL|NULL\n"
            "WHEEL|0|45|6|NULL|NULL\n");
  Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN) Values ('MO2',1,0,0)");
  auto empty = Call(o, "FetchMOMateCostSum", {Variant("MO2")});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->EOF());
}

TEST_P(OrderReports, OrderLinesProductionAndShipments) {
  Tran("S1", "STK030SHIP", "2026/03/01", 1, "BIKE", -4, "MO1", "NULL", 0, "NULL", 1);
  Tran("S2", "STK030SHIP", "2026/03/05", 3, "BIKE", -2, "MO1", "NULL", 0, "NULL", 1);  // cancelled: still counted
  Tran("S3", "STK030SHIP", "2026/03/02", 0, "BIKE", -1, "MO1", "NULL", 0, "NULL", 2);
  Tran("S4", "STK030SHIP", "2026/03/02", 1, "BIKE", -7, "MO9", "NULL", 0, "NULL", 1);  // another order
  Tran("M1", "STK022REVMO", "2026/02/20", 1, "BIKE", 6, "MO1");
  Tran("M2", "STK022REVMO", "2026/02/25", 0, "BIKE", 3, "MO1");
  auto o = Make("Gantor.CMOTranDT");
  auto rs = Call(o, "FetchMOTranDT", {Variant("MO1"), Variant(int16_t{1})});
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Cols(*rs, {"SN", "CPONO", "PARTNO", "COQTY", "NOTES", "REVQTY", "TRANDT", "TRANQTY", "SHIPDT", "MODT"}),
            "1|C-1|BIKE|10|line 1|9|2026/02/25|6|2026/03/05|NULL\n"
            "2|NULL|BIKE|5|line 2|9|2026/02/25|1|2026/03/02|NULL\n"
            "3|NULL|GEAR|10|line 3|0|NULL|0|NULL|NULL\n");
  auto empty = Call(o, "FetchMOTranDT", {Variant("NOSUCH")});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->EOF());
}

// The first report call makes the order requirements object; a failure
// there leaves the object uninitialised, and the next call tries again.
TEST_P(OrderReports, FirstCallMakesTheRequirementObjectOnce) {
  ObjectPtr real = CreateObject("Velmora.CCOMRP");
  UnregisterClass("Velmora.CCOMRP");
  auto o = Make("Gantor.CMOTranDT");
  EXPECT_FALSE(Call(o, "MOTranDTRecs", {Variant("MO1")}));
  EXPECT_EQ(Err(o), 429);
  int made = 0;
  RegisterClass("Velmora.CCOMRP", [&] {
    ++made;
    return real;
  });
  ASSERT_TRUE(Call(o, "MOTranDTRecs", {Variant("MO1")})) << Desc(o);
  ASSERT_TRUE(Call(o, "MFBomCostSum", {Variant("MO1")})) << Desc(o);
  ASSERT_TRUE(Call(o, "FetchRouteProgress", {Variant("MO1"), Variant("BIKE")})) << Desc(o);
  EXPECT_EQ(made, 1);
  RegisterDeliverable("Velmora");
}

// Nulls in the rows the reports read: a Null that the arithmetic needs
// fails the report with 94, as reading it from a field does; a Null rate
// that comes into force after the receipts and a shipment without a line
// number are passed over, and the report is the same as without them.
TEST_P(OrderReports, NullCellsOfTheReadRows) {
  struct Case {
    const char* report;
    std::vector<std::string> change, undo;
    int err;  // 0: the same rows as before the change
  };
  const Case cases[] = {
      {"MFBomCostSum", {"Update ASSMBOM Set ENGQTY=NULL Where PARTNO='SEAT'"},
       {"Update ASSMBOM Set ENGQTY=1 Where PARTNO='SEAT'"}, 94},
      {"FetchMOMateCostSum", {"Update STKTRANDT Set QTY=NULL Where TRANNO='B2'"},
       {"Update STKTRANDT Set QTY=4 Where TRANNO='B2'"}, 94},
      {"FetchMOMateCostSum", {"Insert Into CURATE (CURRENCYNM,INUREDT,EXRATE) Values ('usd','2026/01/20',NULL)"},
       {"Delete From CURATE Where EXRATE IS NULL"}, 0},
      {"FetchMOTranDT",
       {"Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) Values ('S9','STK030SHIP','2026/03/09',1)",
        "Insert Into STKTRANDT (TRANNO,PARTNO,QTY,REFERENCE,SN) Values ('S9','BIKE',-50,'mo1',NULL)"},
       {"Delete From STKTRANDT Where TRANNO='S9'", "Delete From STKTRANHD Where TRANNO='S9'"}, 0},
  };
  auto o = Make("Gantor.CMOTranDT");
  auto rows = [&](const char* report) {
    auto rs = Call(o, report, {Variant("MO1")});
    std::string out;
    if (!rs || (rs->EOF() && rs->BOF())) return out;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
      for (int i = 0; i < rs->FieldCount(); ++i) {
        const Variant& v = rs->Field(i).Value();
        out += (v.IsNull() ? std::string("NULL") : v.ToString()) + "|";
      }
      out += "\n";
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + ": " + c.change[0]);
    const std::string before = rows(c.report);
    ASSERT_FALSE(before.empty()) << Desc(o);
    for (const auto& sql : c.change) Sql(sql);
    const std::string after = rows(c.report);
    EXPECT_EQ(Err(o), c.err);
    if (c.err == 0) EXPECT_EQ(after, before);
    else EXPECT_TRUE(after.empty());
    for (const auto& sql : c.undo) Sql(sql);
  }
}

INSTANTIATE_TEST_SUITE_P(Db, OrderReports, test::Backends(), test::BackendName);

}  // namespace
}  // namespace reports_test
