// The order material-transaction report: the production order that serves
// the customer order alone, its posted issues and returns with the
// requirement beside them, requirement-only rows, the part cost from the
// order's receipts (with currency rates) or the average price of the
// valuation period, and the cases that give an empty report or an error.
#include <gtest/gtest.h>

#include <set>

#include "contract/price_sets.h"
#include "erp/data/trace.h"
#include "requirement_db.h"

namespace requirement_test {
namespace {

class TranReport : public RequirementDb {
 protected:
  void SetUp() override {
    RequirementDb::SetUp();
    for (const char* p : {"BIKE", "FRAME", "WHEEL", "BOLT"}) Part(p, "0");
    Line("BIKE", "FRAME");
    Line("BIKE", "WHEEL", "2");
    Order("CO1");
    Sql("Update COHD Set STATUSSN=2, STATUSDT='2026/02/10' Where CONO='CO1'");
    OrderLine("CO1", 1, "BIKE", 2);  // one level: FRAME 2, WHEEL 4
    Order("MO2", "1");
    OrderLine("MO2", 1, "BIKE", 1, "CO1");
    Order("MO1", "1");
    OrderLine("MO1", 1, "BIKE", 1, "CO1");
    // Issues and returns of MO1, and lines that are not listed.
    Tran("T1", "STK020MISS", "2026/01/05", 1, "FRAME", -1, "MO1");
    Tran("T2", "STK020MISS", "2026/01/03", 1, "FRAME", -1, "MO1");
    Tran("T3", "STK021RTN1", "2026/01/06", 1, "FRAME", 0.5, "MO1");
    Tran("T4", "STK020MISSRPL", "2026/01/04", 1, "BOLT", -3, "MO1");
    Tran("T5", "STK020MISS", "2026/01/07", 1, "FRAME", -2, "X", "MO1");  // tied by MONO
    Tran("T6", "STK020MISS", "2026/01/07", 0, "WHEEL", -9, "MO1");       // not posted
    Tran("T7", "STK024MRPL", "2026/01/07", 1, "WHEEL", -9, "MO1");       // another type
    Tran("T8", "STK020MISS", "2026/01/07", 1, "WHEEL", -9, "MO2");       // the other order
    // Receipts booked to CO1: FRAME without currency, BOLT in USD (rate 2)
    // and in a currency without a rate.
    Sql("Insert Into POHD (PONO,CURRENCYNM) Values ('PO1',NULL)");
    Sql("Insert Into POHD (PONO,CURRENCYNM) Values ('PO2','USD')");
    Sql("Insert Into POHD (PONO,CURRENCYNM) Values ('PO3','XXX')");
    Sql("Insert Into CURATE (CURRENCYNM,INUREDT,EXRATE) Values ('USD','2026/01/01',2)");
    Tran("R1", "STK010POREV", "2026/01/01", 1, "FRAME", 10, "PO1", "CO1", 2);
    Tran("R2", "STK010POREV", "2026/01/02", 1, "FRAME", 30, "PO1", "CO1", 3);
    Tran("R3", "STK010POREV", "2026/01/02", 1, "BOLT", 10, "PO2", "CO1", 4);
    Tran("R4", "STK010POREV", "2026/01/02", 1, "BOLT", 10, "PO3", "CO1", 1);
    Tran("R5", "STK010POREV", "2026/01/02", 0, "FRAME", 100, "PO1", "CO1", 100);  // not posted
    // WHEEL has no receipt for the order: its average price over the
    // period after the last close on or before the valuation date.
    Sql("Insert Into STKCLOSEHD (CLOSEDT) Values ('2026/01/31')");
    Sql("Insert Into STKCLOSEHD (CLOSEDT) Values ('2026/02/28')");
    Tran("W1", "STK010POREV", "2026/01/20", 1, "WHEEL", 10, "PO1", "", 100);
    Tran("W2", "STK010POREV", "2026/02/05", 1, "WHEEL", 10, "PO1", "", 5);
    Tran("W3", "STK010POREV", "2026/06/01", 1, "WHEEL", 10, "PO1", "", 7);
  }

  void Tran(const std::string& no, const std::string& type, const std::string& date, int status,
            const std::string& part, double qty, const std::string& reference, const std::string& mono = "",
            double uprice = 0) {
    Sql("Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) Values (" + Lit(no) + "," + Lit(type) + ",'" + date +
        "'," + std::to_string(status) + ")");
    Sql("Insert Into STKTRANDT (TRANNO,PARTNO,QTY,REFERENCE,MONO,UPRICE,NOTES) Values (" + Lit(no) + "," + Lit(part) +
        "," + Num(qty) + "," + Lit(reference) + "," + (mono.empty() ? "NULL" : Lit(mono)) + "," + Num(uprice) +
        ",'n " + no + "')");
  }

  std::shared_ptr<data::Recordset> Report(const ObjectPtr& o, const std::string& cono) {
    Args a{Variant(cono)};
    return o->Call("COTranDTRecs", a).As<data::Recordset>();
  }
  static std::string Lines(data::Recordset& rs) {
    std::string out;
    if (rs.EOF() && rs.BOF()) return out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
      for (const char* c : {"PARTNO", "TRANNO", "TRANTYPE", "QTY", "REQQTY", "NOTES", "UPRICE"}) {
        const Variant& v = rs.Field(c).Value();
        out += (v.IsNull() ? std::string("NULL") : v.ToString()) + (std::string(c) == "UPRICE" ? "\n" : "|");
      }
    }
    return out;
  }
  std::string WheelPrice(const ObjectPtr& o) {
    auto rs = Report(o, "CO1");
    if (!rs) return "failed: " + Desc(o);
    rs->MoveLast();
    return rs->Field("UPRICE").Value().ToString();
  }
};

TEST_P(TranReport, IssuesReturnsRequirementsAndCosts) {
  auto o = Make("Velmora.CCOMRP");
  auto rs = Report(o, "CO1");
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Lines(*rs),
            "BOLT|T4|STK020MISSRPL|3|0|n T4|1.5\n"  // issued, not required; (10x4/2 + 10x1) / 20
            "FRAME|T2|STK020MISS|1|2|n T2|2.75\n"   // (10x2 + 30x3) / 40 on every row of the part
            "FRAME|T1|STK020MISS|1|2|n T1|2.75\n"
            "FRAME|T3|STK021RTN1|-0.5|2|n T3|2.75\n"
            "FRAME|T5|STK020MISS|2|2|n T5|2.75\n"
            "WHEEL|NULL|NULL|NULL|4|NULL|5\n");  // required, never issued
  EXPECT_EQ(rs->Sort(), "PARTNO,TRANDT");
  EXPECT_EQ(rs->ActiveConnection(), nullptr);
  rs->MoveFirst();
  EXPECT_EQ(rs->Field("TRANDT").Value().ToString(), "2026/01/04");
}

// The database matches a part number ignoring case: a receipt booked under
// another letter case costs the part as a receipt under its own does.
TEST_P(TranReport, ReceiptsOfThePartInAnotherLetterCase) {
  auto o = Make("Velmora.CCOMRP");
  EXPECT_EQ(WheelPrice(o), "5");  // no receipt: the average price
  Tran("R6", "STK010POREV", "2026/01/02", 1, "wheel", 10, "PO1", "CO1", 6);
  EXPECT_EQ(WheelPrice(o), "6");
  Tran("R7", "STK010POREV", "2026/01/03", 1, "Wheel", 30, "PO1", "CO1", 2);
  EXPECT_EQ(WheelPrice(o), "3");  // (10x6 + 30x2) / 40
}

TEST_P(TranReport, ValuationDateAndDateLiterals) {
  auto o = Make("Velmora.CCOMRP");
  struct Case {
    const char* status;
    const char* kind;
    const char* price;
    const char* close_query;
  } cases[] = {
      {"STATUSSN=2, STATUSDT='2026/02/10'", "", "5", "SELECT CLOSEDT FROM STKCLOSEHD WHERE CLOSEDT<='2026/02/10'"},
      {"STATUSSN=2, STATUSDT='2026/02/10'", "MSACCESS", "5",
       "SELECT CLOSEDT FROM STKCLOSEHD WHERE CLOSEDT<=#2026/02/10#"},
      {"STATUSSN=1, STATUSDT='2026/02/10'", "", "7", nullptr},  // today
      {"STATUSSN=2, STATUSDT=NULL", "", "7", nullptr},          // no date: today
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status + std::string(" ") + c.kind);
    Sql(std::string("Update COHD Set ") + c.status + " Where CONO='CO1'");
    o->Let("SystemDatabase", Variant(c.kind));
    data::StatementRecorder rec;
    EXPECT_EQ(WheelPrice(o), c.price);
    if (c.close_query) {
      auto texts = rec.texts();
      EXPECT_NE(std::find(texts.begin(), texts.end(), c.close_query), texts.end());
    }
  }
}

TEST_P(TranReport, EmptyReports) {
  Order("ALONE");  // no production order names it
  Order("SHARED");
  Order("MO3", "1");
  OrderLine("MO3", 1, "BIKE", 1, "SHARED");
  OrderLine("MO3", 2, "BIKE", 1, "OTHER");
  Order("NULLCPO");
  Order("MO4", "1");
  OrderLine("MO4", 1, "BIKE", 1, "NULLCPO");
  OrderLine("MO4", 2, "BIKE", 1);  // a line without a customer order
  Order("NOISSUE");
  OrderLine("NOISSUE", 1, "BIKE", 1);
  Order("MO5", "1");
  OrderLine("MO5", 1, "BIKE", 1, "NOISSUE");
  auto o = Make("Velmora.CCOMRP");
  for (const char* cono : {"NOSUCH", "ALONE", "SHARED", "NULLCPO", "NOISSUE"}) {
    SCOPED_TRACE(cono);
    auto rs = Report(o, cono);
    ASSERT_TRUE(rs) << Desc(o);
    EXPECT_TRUE(rs->EOF() && rs->BOF());
    EXPECT_EQ(rs->FieldCount(), 20);
    EXPECT_EQ(Err(o), 0);
  }
}

TEST_P(TranReport, OrderWithoutLinesAndFailures) {
  Sql("Delete From CODETAIL Where CONO='CO1'");
  auto o = Make("Velmora.CCOMRP");
  auto rs = Report(o, "CO1");
  ASSERT_TRUE(rs) << Desc(o);
  // Transaction rows carry REQQTY 0; the requirement's text stays.
  EXPECT_EQ(Lines(*rs).substr(0, 35), "BOLT|T4|STK020MISSRPL|3|0|n T4|1.5\n");
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Desc(o), "Record not found!");

  // A requirement that fails ends the report with its error.
  OrderLine("CO1", 1, "BIKE", 1);
  Sql("Update PARTS Set LEADTIME=NULL Where PARTNO='BIKE'");
  EXPECT_FALSE(Report(o, "CO1"));
  EXPECT_EQ(Err(o), 94);
  Sql("Update PARTS Set LEADTIME=0 Where PARTNO='BIKE'");

  // Receipts whose quantities sum to 0 with a positive amount: division by 0.
  Tran("R9", "STK010POREV", "2026/01/02", 1, "WHEEL", 10, "PO1", "CO1", 2);
  Tran("R10", "STK010POREV", "2026/01/03", 1, "WHEEL", -10, "PO1", "CO1", 1);
  EXPECT_FALSE(Report(o, "CO1"));
  EXPECT_EQ(Err(o), 11);
}

// The average prices of the parts without receipts against the services
// object's per-part average price: parts only issued, only required, or
// both, spelled in other letter cases in the bills, the lines and the
// priced lines; the requirement from the bills and from the saved material
// list; with few parts (an IN list of them) and with more than an IN list
// takes (a subquery over the order's own lines and requirement).
TEST_P(TranReport, AveragePricesAsThePerPartService) {
  for (const char* p : {"NUT", "SPOKE", "GREASE", "IDLE", "CHAIN"}) Part(p, "0");
  Line("bike", "spoke", "3");
  Tran("T9", "STK020MISS", "2026/01/08", 1, "nut", -2, "mo1");        // issued only
  Tran("T11", "STK020MISS", "2026/01/09", 1, "chain", -1, "X", "mo1");  // issued only, tied by MONO
  Tran("T10", "STK020MISS", "2026/01/08", 1, "Spoke", -1, "MO1");     // issued and required
  Tran("W4", "STK010POREV", "2026/02/03", 1, "NUT", 4, "PO1", "", 3);
  Tran("W5", "STK010POREV", "2026/02/04", 1, "nut", 4, "PO1", "", 4);  // ties W4's quantity
  Tran("W6", "STK010POREV", "2026/02/04", 1, "SPOKE", 2, "PO2", "", 8);
  Tran("W7", "STK010POREV", "2026/02/06", 1, "grease", 5, "PO1", "", 2);
  Tran("W8", "STK010POREV", "2026/02/06", 1, "IDLE", 5, "PO1", "", 9);  // in no report row
  Tran("W9", "STK010POREV", "2026/02/07", 1, "f0500", 1, "PO1", "", 6);
  Tran("W10", "STK010POREV", "2026/02/05", 1, "Chain", 3, "PO1", "", 7);
  Sql("Insert Into MMODTBOM (CONO,PARTNO,BOMLEVEL,QTY) Values ('CO1','Grease',1,2)");
  Sql("Insert Into MMODTBOM (CONO,PARTNO,BOMLEVEL,QTY) Values ('CO1','frame',1,1)");
  auto services = Make("Kernwal.CSystem");
  auto per_part = [&](const std::string& part) {
    Args a{Variant(part), Variant("'2026/02/10'"), Variant("'2026/01/31'"), Variant(cn_), Variant(int16_t{1})};
    return services->Call("GetAvgUprice", a).ToDouble();
  };
  const std::set<std::string> bought = {"BOLT", "FRAME"};
  const size_t fillers = contract::kInListParts + 1;
  for (bool many : {false, true}) {
    if (many) {
      // Required parts enough for the subquery, in the bills and in the
      // saved list; F0500 has a priced line.
      cn_->BeginTrans();
      for (size_t i = 0; i < fillers; ++i) {
        char no[8];
        std::snprintf(no, sizeof no, "F%04zu", i);
        Part(no, "0");
        Line("BIKE", no);
        Sql(std::string("Insert Into MMODTBOM (CONO,PARTNO,BOMLEVEL,QTY) Values ('CO1','") + no + "',1,1)");
      }
      cn_->CommitTrans();
    }
    for (const char* def_bom : {"0", "1"}) {
      SCOPED_TRACE(std::string(many ? "many parts" : "few parts") + ", ISDEFBOM " + def_bom);
      Sql(std::string("Update COHD Set ISDEFBOM=") + def_bom + " Where CONO='CO1'");
      auto o = Make("Velmora.CCOMRP");
      std::vector<std::string> texts;
      std::shared_ptr<data::Recordset> rs;
      {
        data::StatementRecorder rec;
        rs = Report(o, "CO1");
        texts = rec.texts();
      }
      ASSERT_TRUE(rs) << Desc(o);
      std::set<std::string> priced;
      size_t filler_rows = 0;
      for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        const std::string part = rs->Field("PARTNO").Value().ToString();
        const double price = rs->Field("UPRICE").Value().ToDouble();
        if (bought.count(vb::UCase(part))) continue;
        if (part[0] == 'F' && part != "F0500") {
          ++filler_rows;
          EXPECT_EQ(price, 0) << part;  // no priced line
          continue;
        }
        priced.insert(vb::UCase(part));
        EXPECT_EQ(price, per_part(part)) << part;
      }
      std::set<std::string> expected = def_bom[0] == '0' ? std::set<std::string>{"CHAIN", "NUT", "SPOKE", "WHEEL"}
                                                         : std::set<std::string>{"CHAIN", "GREASE", "NUT", "SPOKE"};
      if (many) expected.insert("F0500");
      EXPECT_EQ(priced, expected);
      EXPECT_EQ(filler_rows, many ? fillers - 1 : 0);
      // One grouped read for all parts (a part bought in a currency, SPOKE,
      // is then priced by the per-part service itself).
      size_t in_list = 0, by_subquery = 0;
      for (const auto& t : texts)
        if (t.find("SUM(STKTRANDT.QTY*STKTRANDT.UPRICE)") != std::string::npos) {
          in_list += t.find("STKTRANDT.PARTNO IN ('") != std::string::npos;
          by_subquery += t.find("STKTRANDT.PARTNO IN (SELECT STKTRANDT.PARTNO FROM STKTRANDT WHERE") != std::string::npos;
        }
      EXPECT_EQ(in_list, many ? 0u : 1u);
      EXPECT_EQ(by_subquery, many ? 1u : 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Db, TranReport, test::Backends(), test::BackendName);

}  // namespace
}  // namespace requirement_test
