// Exchange rates, stock on hand and part valuation on real databases, with
// the stock, purchase, part and BOM rows the services read.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "erp/collection.h"
#include "erp/vb.h"
#include "services_fixture.h"

using namespace erp;

namespace {

class Valuation : public test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    CreateTables({"CURATE", "CURRENCYS", "STKCLOSEHD", "STKTRANHD", "STKTRANDT", "POHD", "PARTS", "ASSMBOM", "PROUTES",
            "POWERDT", "USERALL"});
  }

  void Rate(const std::string& currency, const char* from, const char* rate) {
    Sql("Insert Into CURATE (CURRENCYNM, INUREDT, EXRATE) Values (" + vb::Quote(currency) + ",'" + from + "'," +
        rate + ")");
  }
  void Head(const std::string& no, const char* type, int status, const char* date, const char* from = "",
            const char* to = "") {
    Sql("Insert Into STKTRANHD (TRANNO, TRANTYPE, STATUSSN, TRANDT, DEPTNOFR, DEPTNOTO) Values ('" + no + "','" +
        type + "'," + std::to_string(status) + ",'" + date + "','" + from + "','" + to + "')");
  }
  void Line(const std::string& no, const char* part, const char* qty, const char* uprice, const char* ref = "") {
    Sql("Insert Into STKTRANDT (TRANNO, PARTNO, QTY, UPRICE, REFERENCE) Values ('" + no + "','" + part + "'," +
        qty + "," + uprice + ",'" + ref + "')");
  }
  // A close line of the all-department close of a date, which the close
  // dates the day after the close date.
  int closes_ = 0;
  void CloseLine(const char* part, const char* date, const char* qty, const char* uprice) {
    const std::string no = "CL" + std::to_string(++closes_);
    const std::string next = vb::FormatDate(vb::DateAdd("d", 1, *vb::ParseDate(date)));
    Head(no, "STKCLOSEALL", 1, next.c_str());
    Line(no, part, qty, uprice);
  }
  int receipts_ = 0;
  void Receipt(const char* part, const char* date, const char* qty, const char* uprice, const char* po = "") {
    const std::string no = "RV" + std::to_string(++receipts_);
    Head(no, "STK010POREV", 1, date);
    Line(no, part, qty, uprice, po);
  }
  void Part(const char* part, const char* price_type, const char* mtype = "1") {
    Sql(std::string("Insert Into PARTS (PARTNO, PRICETYPESN, MTYPESN) Values ('") + part + "'," + price_type + "," +
        mtype + ")");
  }
  void Bom(const char* assm, const char* part, const char* engqty, const char* wsrate, const char* urate) {
    Sql(std::string("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE) Values ('") + assm + "','" + part +
        "'," + engqty + "," + wsrate + "," + urate + ")");
  }
  void Step(const char* part, int sn, const char* upricep, const char* foutlay) {
    Sql(std::string("Insert Into PROUTES (PARTNO, SN, UPRICEP, FOUTLAY) Values ('") + part + "'," +
        std::to_string(sn) + "," + upricep + "," + foutlay + ")");
  }

  // The system library's shared services object on this thread takes the
  // test database's settings, as the first call of any of its business
  // objects gives them.
  void InitSharedObjects() {
    ObjectPtr cur = CreateObject("Kernwal.CCurrency");
    cur->Let("Language", Variant("Unicode"));
    cur->Let("ConnectionString", Variant(cs_));
    Args a{Variant("NONE"), Variant(Collection::New()), Variant(Collection::New())};
    ASSERT_EQ(cur->Call("Read", a).ToSingle(), 100);
  }

  double Call(const ObjectPtr& sys, const char* member, Args a) { return sys->Call(member, a).ToDouble(); }
  double PartCost(const ObjectPtr& sys, const char* part, double close_qty, const char* close = "'2004/02/29'",
                  const char* previous = "'2004/01/31'") {
    return Call(sys, "GetPartCost",
                {Variant(part), Variant(close), Variant(previous), Variant(close_qty), Variant(cn_)});
  }
  double Price(const ObjectPtr& sys, const char* member, const char* part, const char* close = "'2004/02/29'",
               const char* previous = "'2004/01/31'") {
    return Call(sys, member, {Variant(part), Variant(close), Variant(previous), Variant(cn_), Variant(int16_t{1})});
  }
};

TEST_P(Valuation, CurrencyRateInForceAtADate) {
  Rate("USD", "2004/01/01", "7.9");
  Rate("USD", "2004/03/01", "8.1");
  Rate("O'D", "2004/01/01", "2");
  struct Case {
    const char* kind;
    Variant date;
    const char* currency;
    double rate;
  } cases[] = {
      {"", Variant("2004/02/15"), "USD", 7.9},
      {"MSACCESS", Variant("2004/02/15"), "USD", 7.9},
      {"", Variant(vb::MakeDate(2004, 3, 1)), "USD", 8.1},
      {"MSACCESS", Variant(vb::MakeDate(2004, 3, 1, 10, 30)), "USD", 8.1},
      {"", Variant("2003/12/31"), "USD", 0},  // no rate yet: 0, no error
      {"", Variant("2004/05/01"), "O'D", 2},
      {"", Variant("2004/05/01"), "EUR", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.ToString() + " " + c.currency + " kind " + c.kind);
    auto sys = MakeSystem(c.kind);
    EXPECT_DOUBLE_EQ(Call(sys, "GetCurrencyRate", {c.date, Variant(c.currency)}), c.rate);
    EXPECT_EQ(Err(sys), 0);
  }
}

TEST_P(Valuation, CurrencyRateFailures) {
  Rate("USD", "2004/01/01", "7.9");
  Sql("Insert Into CURATE (CURRENCYNM, INUREDT) Values ('NUL', '2004/01/01')");
  auto sys = MakeSystem();
  // A date text that is no date never reaches the SQL.
  for (const char* bad : {"2004/02/15' OR '1'='1", "yesterday", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Call(sys, "GetCurrencyRate", {Variant(bad), Variant("USD")}), 0);
    EXPECT_EQ(Err(sys), kErrTypeMismatch);
  }
  EXPECT_EQ(Call(sys, "GetCurrencyRate", {Variant("2004/02/01"), Variant("NUL")}), 0);
  EXPECT_EQ(Err(sys), kErrInvalidNull);
  // The next good call clears the error.
  EXPECT_DOUBLE_EQ(Call(sys, "GetCurrencyRate", {Variant("2004/02/01"), Variant("USD")}), 7.9);
  EXPECT_EQ(Err(sys), 0);
  EXPECT_EQ(Desc(sys), "");
}

TEST_P(Valuation, RightsObjectRateKeepsItsEarlierError) {
  Rate("USD", "2004/01/01", "7.9");
  ObjectPtr pc = CreateObject("Kernwal.CPowerCheck");
  pc->Let("Language", Variant("Unicode"));
  pc->Let("ConnectionString", Variant(cs_));
  pc->Let("UserID", Variant("nobody"));
  pc->Call("PowerCheck", {Variant("SYS0044")});
  ASSERT_EQ(Err(pc), 10000016);
  EXPECT_DOUBLE_EQ(pc->Call("GetCurrencyRate", {Variant("2004/02/01"), Variant("USD")}).ToDouble(), 7.9);
  EXPECT_EQ(Err(pc), 10000016);  // not cleared by a lookup without error
  EXPECT_EQ(pc->Call("GetCurrencyRate", {Variant("no date"), Variant("USD")}).ToDouble(), 0);
  EXPECT_EQ(Err(pc), kErrTypeMismatch);  // a failure is copied
}

TEST_P(Valuation, OnHandSinceTheLastClose) {
  Sql("Insert Into STKCLOSEHD (CLOSEDT) Values ('2004/01/31')");
  Head("T1", "STK010POREV", 1, "2004/02/01", "A");
  Line("T1", "P", "10", "1");
  Head("T2", "STK020MISS", 2, "2004/02/02", "A");
  Line("T2", "P", "-3", "1");
  Head("T3", "STK024MRPL", 1, "2004/02/03", "A", "B");  // transfer A -> B
  Line("T3", "P", "-5", "1");
  Head("T4", "STK010POREV", 1, "2004/01/31", "A");  // on the close date: before the window
  Line("T4", "P", "100", "1");
  Head("T5", "STK010POREV", 0, "2004/02/05", "A");  // not approved
  Line("T5", "P", "100", "1");
  Head("T6", "STK010POREV", 3, "2004/02/05", "A");  // cancelled
  Line("T6", "P", "100", "1");
  Head("T7", "STK027CLOSE", 1, "2004/02/05", "A");  // a department balance
  Line("T7", "P", "100", "1");
  Head("T8", "STK010POREV", 1, "2004/02/05", "B");
  Line("T8", "Q", "9", "1");                        // another part
  struct Case {
    const char* part;
    Variant dept;
    double qty;
  } cases[] = {
      {"P", Variant::Missing(), 7},  // 10 - 3; the transfer leaves the total alone
      {"P", Variant("A"), 2},        // 10 - 3 - 5
      {"P", Variant("B"), 5},        // the transfer received
      {"P", Variant("C"), 0},
      {"O'X", Variant::Missing(), 0},
  };
  auto sys = MakeSystem();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " " + (c.dept.IsMissing() ? "all" : c.dept.ToString()));
    Args a{Variant(c.part)};
    if (!c.dept.IsMissing()) a.values.push_back(c.dept);
    EXPECT_DOUBLE_EQ(sys->Call("GetOnHand", a).ToDouble(), c.qty);
    EXPECT_EQ(Err(sys), 0);
  }
}

TEST_P(Valuation, OnHandWithoutACloseCountsEverything) {
  Head("T1", "STK010POREV", 1, "1900/01/01", "A");
  Line("T1", "P", "4", "1");
  Head("T2", "STK010POREV", 1, "2030/12/31", "A");
  Line("T2", "P", "1", "1");
  EXPECT_DOUBLE_EQ(MakeSystem("MSACCESS")->Call("GetOnHand", {Variant("P")}).ToDouble(), 5);
}

TEST_P(Valuation, LastCloseUprice) {
  CloseLine("P", "2004/01/31", "1", "2.5");
  CloseLine("P", "2004/02/29", "1", "3.0");
  CloseLine("Q", "2004/03/31", "1", "9.0");
  auto sys = MakeSystem();
  struct Case {
    Variant date;
    double price;
  } cases[] = {{Variant("2004/02/15"), 2.5}, {Variant(vb::MakeDate(2004, 3, 31)), 3.0}, {Variant("2003/12/31"), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.ToString());
    EXPECT_DOUBLE_EQ(Call(sys, "GetLastCloseUprice", {Variant("P"), c.date}), c.price);
  }
  EXPECT_EQ(Call(sys, "GetLastCloseUprice", {Variant("P"), Variant("2004-02-30 or 1=1")}), 0);
  EXPECT_EQ(Err(sys), kErrTypeMismatch);
  // It clears no error: a good call leaves the last failure in place.
  EXPECT_DOUBLE_EQ(Call(sys, "GetLastCloseUprice", {Variant("P"), Variant("2004/02/15")}), 2.5);
  EXPECT_EQ(Err(sys), kErrTypeMismatch);
}

TEST_P(Valuation, LastPurchasePriceInTheBaseCurrency) {
  InitSharedObjects();
  Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT) Values ('PO1', 'EUR', '2004/01/15')");
  Receipt("P", "2004/02/05", "1", "1.5");
  Receipt("P", "2004/02/10", "1", "16", "PO1");
  CloseLine("R", "2004/01/31", "1", "4.0");
  CloseLine("OTHER", "2004/01/31", "1", "7.0");
  auto sys = MakeSystem();
  // Without a rate for the currency the newer receipt is passed over.
  EXPECT_DOUBLE_EQ(Price(sys, "GetLastUprice", "P"), 1.5);
  Rate("EUR", "2004/02/01", "8");
  EXPECT_DOUBLE_EQ(Price(sys, "GetLastUprice", "P"), 2);  // the newest row: 16 / 8
  // Only the previous close line: its price; another part's does not count.
  EXPECT_DOUBLE_EQ(Price(sys, "GetLastUprice", "R"), 4.0);
  EXPECT_DOUBLE_EQ(Price(sys, "GetLastUprice", "NONE"), 0);
}

TEST_P(Valuation, RatesNeedTheSystemLibrarysSharedObject) {
  Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT) Values ('PO1', 'EUR', '2004/01/15')");
  Rate("EUR", "2004/01/01", "8");
  Receipt("P", "2004/02/05", "1", "1.5");
  Receipt("P", "2004/02/10", "1", "16", "PO1");
  // A thread on which no business object of the library has run yet: the
  // shared object has no settings, so the foreign-currency row has no rate.
  double price = -1;
  std::thread([&] { price = Price(MakeSystem(), "GetLastUprice", "P"); }).join();
  EXPECT_DOUBLE_EQ(price, 1.5);
}

TEST_P(Valuation, AveragePrice) {
  InitSharedObjects();
  CloseLine("P", "2004/01/31", "10", "2.0");
  Receipt("P", "2004/02/10", "10", "3.0");
  Receipt("Z", "2004/02/10", "10", "0");  // no price: not counted
  CloseLine("Z", "2004/01/31", "10", "2.0");
  Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT) Values ('PO1', 'EUR', '2004/01/15')");
  Sql("Insert Into POHD (PONO, CURRENCYNM, SHIPDT) Values ('PO2', 'GBP', '2004/01/15')");
  Rate("EUR", "2004/01/01", "8");
  Receipt("F", "2004/02/10", "10", "16", "PO1");  // 160 EUR = 20
  Receipt("F", "2004/02/11", "10", "2", "PO2");   // no GBP rate: 20 unconverted
  Receipt("F", "2004/03/01", "10", "99");         // after the close date
  auto sys = MakeSystem();
  EXPECT_DOUBLE_EQ(Price(sys, "GetAvgUprice", "P"), 2.5);
  EXPECT_DOUBLE_EQ(Price(sys, "GetAvgUprice", "Z"), 2.0);
  EXPECT_DOUBLE_EQ(Price(sys, "GetAvgUprice", "F"), 2.0);  // (20 + 20) / 20
  EXPECT_DOUBLE_EQ(Price(sys, "GetAvgUprice", "NONE"), 0);
  // The literal forms callers build: either kind's delimiters, or none.
  for (const char* close : {"#2004/02/29#", "'2004/02/29'", "2004/02/29", " #2004/02/29# "})
    EXPECT_DOUBLE_EQ(Price(sys, "GetAvgUprice", "P", close, "#2004/01/31#"), 2.5) << close;
}

TEST_P(Valuation, PriceMembersRaiseTheirFailures) {
  auto sys = MakeSystem();
  for (const char* bad : {"'2004/02/29' OR 1=1", "#2004/02/29", "'2004/02/29''", "", "2004/13/01"}) {
    SCOPED_TRACE(bad);
    try {
      Price(sys, "GetAvgUprice", "P", bad);
      ADD_FAILURE() << "accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), kErrTypeMismatch);
    }
  }
  CloseLine("N", "2004/01/31", "1", "NULL");
  try {
    Price(sys, "GetLastUprice", "N");  // a Null price where a number is needed
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), kErrInvalidNull);
  }
  EXPECT_EQ(Err(sys), 0);  // the untrapped members leave the error state alone
}

TEST_P(Valuation, PartCostFromBomAndRouting) {
  InitSharedObjects();
  Part("A", "2");
  Part("C", "0");  // valued by its average price
  Bom("A", "C", "2", "0.05", "1");
  Receipt("C", "2004/02/10", "1", "3.0");
  Step("A", 1, "0.5", "0.2");
  auto sys = MakeSystem();
  EXPECT_NEAR(PartCost(sys, "A", 100), 7.0, 1e-9);  // 3.0 * 2 * 1.05 + 0.7
  EXPECT_EQ(Err(sys), 0);
  // A step without an outside cost still counts its piece-work price.
  Step("A", 2, "0.3", "NULL");
  EXPECT_NEAR(PartCost(sys, "A", 100), 7.3, 1e-9);
  // A part without BOM lines: its average price.
  EXPECT_DOUBLE_EQ(PartCost(sys, "C", 100), 3.0);
  // A close line at the closing date wins whatever the BOM.
  CloseLine("A", "2004/02/29", "1", "9.5");
  EXPECT_DOUBLE_EQ(PartCost(sys, "A", 100), 9.5);
}

TEST_P(Valuation, PartCostBlendsWithThePreviousClose) {
  Part("X", "2");
  Part("D", "1");  // valued by its last price
  Bom("X", "D", "2", "0", "1");
  Receipt("D", "2004/02/10", "1", "3.0");  // new cost of X: 6.0
  CloseLine("X", "2004/01/31", "40", "5.0");
  auto sys = MakeSystem();
  struct Case {
    double close_qty, cost;
  } cases[] = {{100, 5.6}, {0, 5.0}, {-1, 5.0}};  // (60 * 6.0 + 40 * 5.0) / 100; no quantity: the old cost
  for (const auto& c : cases) EXPECT_NEAR(PartCost(sys, "X", c.close_qty), c.cost, 1e-9) << c.close_qty;
  Sql("Update STKTRANDT Set QTY=0 Where PARTNO='X'");  // a previous close without quantity: the new cost
  EXPECT_NEAR(PartCost(sys, "X", 100), 6.0, 1e-9);
}

TEST_P(Valuation, PartCostSeesTheCallersUncommittedRows) {
  Part("A", "2");
  Part("C", "0");
  Bom("A", "C", "1", "0", "1");
  auto sys = MakeSystem();
  cn_->BeginTrans();
  CloseLine("C", "2004/02/29", "1", "4.0");  // written by the close, not committed
  EXPECT_DOUBLE_EQ(PartCost(sys, "C", 1), 4.0);
  // The component is valued by its average price, which counts the
  // uncommitted receipt too.
  Receipt("C", "2004/02/10", "1", "3.0");
  EXPECT_DOUBLE_EQ(Price(sys, "GetAvgUprice", "C"), 3.0);
  cn_->RollbackTrans();
  EXPECT_DOUBLE_EQ(PartCost(sys, "C", 1), 0);
}

TEST_P(Valuation, PartCostFailuresAreNotHidden) {
  auto sys = MakeSystem();
  struct Case {
    const char* what;
    std::function<void()> setup;
    const char* part;
    float err;
    const char* text;
  } cases[] = {
      {"a BOM that contains its own part",
       [&] {
         Part("A", "2");
         Part("B", "2");
         Bom("A", "B", "1", "0", "1");
         Bom("B", "A", "1", "0", "1");
       },
       "A", 10000015, "A > B > A"},
      {"a component whose price cannot be read",
       [&] {
         Part("M", "2");
         Part("K", "1");
         Bom("M", "K", "1", "0", "1");
         CloseLine("K", "2004/01/31", "1", "NULL");
       },
       "M", kErrInvalidNull, ""},
      {"a unit rate of 0",
       [&] {
         Part("U", "2");
         Part("V", "0");
         Bom("U", "V", "1", "0", "0");
       },
       "U", kErrDivByZero, "unit rate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    EXPECT_EQ(PartCost(sys, c.part, 10), 0);
    EXPECT_EQ(Err(sys), c.err);
    EXPECT_NE(Desc(sys).find(c.text), std::string::npos) << Desc(sys);
  }
  EXPECT_EQ(PartCost(sys, "A", 10, "'2004/02/29') OR (1=1"), 0);
  EXPECT_EQ(Err(sys), kErrTypeMismatch);
  // A good call clears the error.
  EXPECT_EQ(PartCost(sys, "V", 10), 0);
  EXPECT_EQ(Err(sys), 0);
}

TEST_P(Valuation, ACycleEndsAtAClosedPart) {
  Part("A", "2");
  Part("B", "2");
  Bom("A", "B", "2", "0", "1");
  Bom("B", "A", "1", "0", "1");
  CloseLine("B", "2004/02/29", "1", "1.5");  // B written by the close already
  auto sys = MakeSystem();
  EXPECT_DOUBLE_EQ(PartCost(sys, "A", 10), 3.0);
  EXPECT_EQ(Err(sys), 0);
}

// A part already closed is valued from its close line's price alone: the
// query asks for no quantity, so stock lines without one serve.
TEST_P(Valuation, AClosedPartNeedsOnlyItsClosePrice) {
  Sql("DROP TABLE STKTRANDT");
  Sql("CREATE TABLE STKTRANDT (TRANNO VARCHAR(20), PARTNO VARCHAR(20), UPRICE FLOAT, REFERENCE VARCHAR(20))");
  Head("CL", "STKCLOSEALL", 1, "2004/03/01");  // the close of 2004/02/29
  Sql("Insert Into STKTRANDT (TRANNO, PARTNO, UPRICE) Values ('CL', 'A', 9.5)");
  auto sys = MakeSystem();
  EXPECT_DOUBLE_EQ(PartCost(sys, "A", 10), 9.5);
  EXPECT_EQ(Err(sys), 0) << Desc(sys);
}

INSTANTIATE_TEST_SUITE_P(Db, Valuation, test::Backends(), test::BackendName);

}  // namespace
