// The reads by set of the order reports against the per-row statements they
// stand for, run one by one on the same database: the average prices of
// many parts against the services object's per-part average price, the
// exchange rates of a currency set against its per-date rate lookup (as the
// customer-order report converts its receipts), and
// the BOM cost summary's bills and prices and the material-transaction
// and material cost reports' prices against the per-assembly and per-part
// statements. The
// fixture spells parts, orders and currencies in two letter cases, holds
// Nulls (a Null rate, purchase orders without ship date or currency) and
// ties (groups of equal value, components of equal name).
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "contract/price_sets.h"
#include "contract/whole_number.h"
#include "erp/data/trace.h"
#include "reports_db.h"

namespace reports_test {
namespace {

class SetReads : public ReportsDb {
 protected:
  void SetUp() override {
    ReportsDb::SetUp();
    CreateTables({"CURRENCYS"});
    Part("Nut", "pcs");
    Part("nut2", "PCS");
    Sql("Insert Into POHD (PONO,CURRENCYNM,SHIPDT) Values ('PO4','usd','2026/01/01')");  // rate of that day
    Sql("Insert Into POHD (PONO,CURRENCYNM,SHIPDT) Values ('po5','USD','2025/12/31')");  // before any rate
    Sql("Insert Into POHD (PONO,CURRENCYNM,SHIPDT) Values ('PO6','EUR','2026/02/04')");  // Null rate in force
    Sql("Insert Into POHD (PONO,CURRENCYNM,SHIPDT) Values ('PO7','Eur','2026/02/09')");
    Sql("Insert Into POHD (PONO,CURRENCYNM,SHIPDT) Values ('PO8',NULL,'2026/02/09')");
    Sql("Insert Into CURATE (CURRENCYNM,INUREDT,EXRATE) Values ('USD','2026/02/01',4)");
    Sql("Insert Into CURATE (CURRENCYNM,INUREDT,EXRATE) Values ('eur','2026/01/15',8)");
    Sql("Insert Into CURATE (CURRENCYNM,INUREDT,EXRATE) Values ('EUR','2026/02/03',NULL)");
    Sql("Insert Into CURATE (CURRENCYNM,INUREDT,EXRATE) Values ('EUR','2026/02/06',16)");
    // Receipts of the period after 01-31 up to 02-10 under both spellings.
    Tran("Q1", "STK010POREV", "2026/02/02", 1, "frame", 4, "po4", "NULL", 8);
    Tran("Q2", "STK010POREV", "2026/02/03", 1, "Frame", 2, "PO5", "NULL", 3);
    Tran("Q3", "STK010POREV", "2026/02/04", 1, "wheel", 8, "PO6", "NULL", 16);
    Tran("Q4", "STK010POREV", "2026/02/05", 1, "WHEEL", 8, "po7", "NULL", 32);
    Tran("Q5", "STK010POREV", "2026/02/05", 1, "nut", 2, "PO8", "NULL", 0.5);
    Tran("Q6", "STK010POREV", "2026/02/06", 1, "NUT", 2, "PO8", "NULL", 0.5);  // ties Q5's group
    Tran("Q7", "STKCHECKISS", "2026/02/07", 1, "Nut", 4, "NULL", "NULL", 0.25);
    Tran("Q8", "STKCLOSEALL", "2026/02/01", 1, "PAINT", 10, "NULL", "NULL", 12);  // the previous close's line
    Tran("Q9", "STK010POREV", "2026/02/08", 1, "seat", 3, "PO6", "NULL", 0);       // no price
  }

  std::shared_ptr<data::Recordset> Open(const std::string& sql) {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open(sql, cn_, data::adOpenStatic, data::adLockReadOnly);
    return rs;
  }
  // An empty recordset on the reports' template, to add rows to in memory.
  std::shared_ptr<data::Recordset> ReportFrameTemplate() {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open("SELECT * FROM TEMPMOTRANDT WHERE TRANNO='QUWEROQEU'", cn_, data::adOpenStatic,
             data::adLockBatchOptimistic);
    rs->SetActiveConnection(nullptr);
    return rs;
  }
  // The named columns of the current row, as a "a|b|c" line.
  static std::string Cols1(data::Recordset& rs, std::initializer_list<const char*> cols) {
    std::string out;
    for (const char* c : cols) {
      const Variant& v = rs.Field(c).Value();
      out += (out.empty() ? "" : "|") + (v.IsNull() ? std::string("NULL") : v.ToString());
    }
    return out + "\n";
  }

  // The services object's per-part average price.
  double PerPart(const std::string& part, const std::string& close, const std::string& previous) {
    auto s = Make("Kernwal.CSystem");
    Args a{Variant(part), Variant(close), Variant(previous), Variant(cn_), Variant(int16_t{1})};
    return s->Call("GetAvgUprice", a).ToDouble();
  }
};

TEST_P(SetReads, AveragePricesAsThePerPartService) {
  const std::vector<std::string> parts = {"FRAME", "frame", "WHEEL", "Nut", "NUT2", "PAINT", "paint",
                                          "SEAT",  "BOLT",  "BIKE",  "GEAR", "NOSUCH", "O'NE"};
  struct Period {
    const char* close;
    const char* previous;
  } periods[] = {{"'2026/02/10'", "'2026/01/31'"},
                 {"#2026/02/05#", "#2026/01/31#"},
                 {"'2026/03/31'", "'2026/02/28'"},
                 {"'2026/02/10'", "'1990/01/01'"}};
  auto per_part = [&](const Period& p) {
    return [&](const std::string& part) { return PerPart(part, p.close, p.previous); };
  };
  // Before and after the system library's shared objects take this
  // database's settings: before, the service finds no rate at all.
  for (bool shared_init : {false, true}) {
    if (shared_init) {
      ObjectPtr cur = Make("Kernwal.CCurrency");
      Args a{Variant("NONE"), Variant(Collection::New()), Variant(Collection::New())};
      ASSERT_EQ(cur->Call("Read", a).ToSingle(), 100) << Desc(cur);
    }
    for (const Period& p : periods) {
      SCOPED_TRACE(std::string(p.close) + " after " + p.previous + (shared_init ? " shared" : ""));
      const auto prices = contract::AveragePrices(parts, p.close, p.previous, cn_, per_part(p));
      for (const auto& part : parts) {
        ASSERT_TRUE(prices.count(part)) << part;
        EXPECT_EQ(prices.at(part), PerPart(part, p.close, p.previous)) << part;
      }
    }
  }
  // Without purchases in a currency the one read prices every part: Nut
  // bought 4 at 0.5 (Q5 and Q6, one group) and counted 4 at 0.25.
  data::StatementRecorder rec;
  const auto nut = contract::AveragePrices({"nut", "PAINT", "SEAT", "NOSUCH"}, "'2026/02/10'", "'2026/01/31'", cn_,
                                           [](const std::string&) -> double { throw std::logic_error("asked"); });
  EXPECT_EQ(rec.texts().size(), 1u);
  EXPECT_EQ(nut.at("NUT"), 3.0 / 8);
  EXPECT_EQ(nut.at("PAINT"), PerPart("PAINT", "'2026/02/10'", "'2026/01/31'"));
}

TEST_P(SetReads, CurrencyRatesAsThePerDateLookup) {
  const contract::CurrencyRates rates({"USD", "eur", "XXX", "NONE"}, cn_);
  auto s = Make("Kernwal.CSystem");
  struct Case {
    Variant date;
    const char* currency;
  } cases[] = {
      {Variant(vb::MakeDate(2025, 12, 31)), "USD"}, {Variant(vb::MakeDate(2026, 1, 1)), "usd"},
      {Variant(vb::MakeDate(2026, 1, 20)), "USD"},  {Variant(vb::MakeDate(2026, 2, 1)), "Usd"},
      {Variant(vb::MakeDate(2027, 1, 1)), "USD"},   {Variant(vb::MakeDate(2026, 1, 15)), "EUR"},
      {Variant(vb::MakeDate(2026, 2, 4)), "eur"},   {Variant(vb::MakeDate(2026, 2, 6)), "EUR"},
      {Variant("2026/02/05"), "EUR"},                {Variant::Null(), "USD"},
      {Variant("no date"), "USD"},                   {Variant(vb::MakeDate(2026, 2, 6)), "XXX"},
      {Variant(vb::MakeDate(2026, 2, 6)), "NONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + " " + (c.date.IsNull() ? "Null" : c.date.ToString()));
    Args a{c.date, Variant(c.currency)};
    EXPECT_EQ(rates.Rate(c.date, c.currency), s->Call("GetCurrencyRate", a).ToDouble());
  }
}

// The BOM cost summary's bills, read at once, against the per-assembly
// statement run for each ordered part in turn, and its prices against the
// per-part service; the material-transaction report's prices likewise.
TEST_P(SetReads, ReportsAsTheirPerRowStatements) {
  Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN,STATUSDT) Values ('MX',1,0,2,'2026/02/10')");
  OrderLine("MX", 1, "bike", 2, "NULL");
  OrderLine("MX", 2, "BIKE", 3, "NULL");
  OrderLine("MX", 3, "gear", 1, "NULL");
  OrderLine("MX", 4, "NUT", 1, "NULL");  // no bill
  Bom("Gear", "nut", "2");
  Bom("GEAR", "NUT2", "1");  // "name NUT2" and "name nut2": equal names apart from case
  Sql("Update PARTS Set PARTNM='name NUT2' Where PARTNO='nut2'");
  Sql("Update PARTS Set PARTNM=NULL Where PARTNO='SEAT'");
  Tran("X1", "STK020MISS", "2026/01/05", 1, "frame", -4, "mx");
  Tran("X2", "STK020MISS", "2026/01/06", 1, "Nut", -1, "MX");
  Tran("X3", "STK021RTN1", "2026/01/07", 1, "WHEEL", 1, "MX");

  auto o = Make("Gantor.CMOTranDT");
  auto rs = Call(o, "MFBomCostSum", {Variant("MX")});
  ASSERT_TRUE(rs) << Desc(o);
  // The expected rows: the Part's statement for each ordered part in the
  // order of the grouped order lines, sorted as the report sorts.
  auto expected = ReportFrameTemplate();
  auto lines = Open("SELECT PARTNO,SUM(COQTY+TEMPLETQTY) AS QTY FROM CODETAIL  WHERE CONO='MX' GROUP BY PARTNO "
                    "ORDER BY PARTNO");
  for (; !lines->EOF(); lines->MoveNext()) {
    auto master = Open("SELECT PARTNO FROM PARTS WHERE PARTNO=" + vb::Quote(lines->Field("PARTNO").Value().ToString()));
    const Variant assembly = master->Field("PARTNO").Value();
    auto bom = Open(
        "Select ASSMBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From ASSMBOM INNER JOIN PARTS ON "
        "ASSMBOM.PARTNO=PARTS.PARTNO  Where ASSMBOM.ASSMNO=" +
        vb::Quote(assembly.ToString()));
    for (; !bom->EOF(); bom->MoveNext()) {
      expected->AddNew();
      expected->Field("ASSMNO").SetValue(assembly);
      for (const char* c : {"PARTNO", "PARTNM", "COLORNM", "UNITNM"}) expected->Field(c).SetValue(bom->Field(c).Value());
      expected->Field("UPRICE").SetValue(
          Variant(PerPart(bom->Field("PARTNO").Value().ToString(), "'2026/02/10'", "'2026/01/31'")));
    }
  }
  expected->SetSort("ASSMNO,PARTNM");
  std::string got;
  for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
    if (!rs->Field("TRANDT").Value().IsNull())
      got += Cols1(*rs, {"ASSMNO", "PARTNO", "PARTNM", "COLORNM", "UNITNM", "UPRICE"});
  EXPECT_EQ(got, Cols(*expected, {"ASSMNO", "PARTNO", "PARTNM", "COLORNM", "UNITNM", "UPRICE"}));
  EXPECT_NE(got.find("BIKE|FRAME"), std::string::npos);

  // Every row of a report at the per-part average price of the period.
  auto at_per_part_prices = [&](data::Recordset& report) {
    for (report.MoveFirst(); !report.EOF(); report.MoveNext()) {
      const std::string part = report.Field("PARTNO").Value().ToString();
      EXPECT_EQ(report.Field("UPRICE").Value().ToDouble(), PerPart(part, "'2026/02/10'", "'2026/01/31'")) << part;
    }
  };
  auto tran = Call(o, "MOTranDTRecs", {Variant("MX")});
  ASSERT_TRUE(tran) << Desc(o);
  ASSERT_GT(tran->RecordCount(), 2);
  at_per_part_prices(*tran);

  // The material cost summary, whose parts were bought for no order: each
  // at the average price up to the order's last change.
  Sql("Update COHD Set EDITDT='2026/02/10' Where CONO='MX'");
  auto cost = Call(o, "FetchMOMateCostSum", {Variant("MX")});
  ASSERT_TRUE(cost) << Desc(o);
  EXPECT_EQ(cost->RecordCount(), 3);
  at_per_part_prices(*cost);
}

// The BOM cost summary's required quantities with the units of all
// components read at once, against each BOM row rounded by the per-unit
// test of its unit: units in two letter cases, a unit without a UNITS row,
// the empty unit and a Null one.
TEST_P(SetReads, BomCostUnitsAsThePerUnitTest) {
  Part("Loose", "kilo");
  Part("BLANK", "");
  Part("NOUNIT", "NULL");
  Sql("Insert Into COHD (CONO,COPROP,ISDEFBOM,STATUSSN,STATUSDT) Values ('MY',1,0,2,'2026/02/10')");
  OrderLine("MY", 1, "gear", 1.3, "NULL");
  OrderLine("MY", 2, "seat", 0.7, "NULL");
  for (const char* c : {"nut", "NUT2", "PAINT", "loose", "BLANK", "NOUNIT"}) Bom("GEAR", c, "2.5");
  Bom("Seat", "nut", "1.1");
  Tran("Y1", "STK020MISS", "2026/01/05", 1, "nut", -1, "MY");
  auto o = Make("Gantor.CMOTranDT");
  data::StatementRecorder rec;
  auto rs = Call(o, "MFBomCostSum", {Variant("MY")});
  ASSERT_TRUE(rs) << Desc(o);
  size_t unit_reads = 0;
  for (const auto& t : rec.texts()) unit_reads += t.find("FROM UNITS") != std::string::npos;
  EXPECT_EQ(unit_reads, 2u);  // one in the order requirement the report asks for, one of its own

  auto requirement = Make("Velmora.CCOMRP");
  std::multiset<std::string> expected, got;
  auto lines = Open("SELECT PARTNO,SUM(COQTY+TEMPLETQTY) AS QTY FROM CODETAIL  WHERE CONO='MY' GROUP BY PARTNO");
  for (; !lines->EOF(); lines->MoveNext()) {
    auto bom = Open(
        "Select ASSMBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From ASSMBOM INNER JOIN PARTS ON "
        "ASSMBOM.PARTNO=PARTS.PARTNO  Where ASSMBOM.ASSMNO=" +
        vb::Quote(lines->Field("PARTNO").Value().ToString()));
    for (; !bom->EOF(); bom->MoveNext()) {
      const double x = lines->Field("QTY").Value().ToDouble() * bom->Field("ENGQTY").Value().ToDouble() *
                       (1 + bom->Field("WSRATE").Value().ToDouble()) / bom->Field("URATE").Value().ToDouble();
      const Variant& u = bom->Field("UNITNM").Value();
      Args a{Variant(u.IsNull() ? std::string() : u.ToString()), Variant(cn_)};
      const bool whole = requirement->Call("GetUPropIsCount", a).ToLong() == 1;
      expected.insert(bom->Field("PARTNO").Value().ToString() + "|" +
                      vb::FormatDouble(whole ? contract::CeilWhole(x) : vb::RoundHalfEven(x, 3)));
    }
  }
  for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
    if (!rs->Field("TRANDT").Value().IsNull())
      got.insert(rs->Field("PARTNO").Value().ToString() + "|" + vb::FormatDouble(rs->Field("REQQTY").Value().ToDouble()));
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(got.count("nut|4")) << "1.3 x 2.5 in pcs is 4 pieces";
}

INSTANTIATE_TEST_SUITE_P(Db, SetReads, erp::test::Backends(), erp::test::BackendName);

}  // namespace
}  // namespace reports_test
