// The order requirements: the spread against a reference walk path by path
// (BOM rows written in both orders), one level and all levels, the order
// lines, the saved material list, rounding by unit, the spread into a
// caller's recordset, and the errors (division, Null, loop).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "erp/data/trace.h"
#include "requirement_db.h"

namespace requirement_test {
namespace {

struct Bom {
  const char* assm;
  const char* comp;
  double engqty, wsrate, urate;
};
struct Need {
  double qty = 0;
  int level = 0;
  long lead = 0;
};

// The rule path by path: every path adds line quantity x the product of
// ENGQTY x (1 + WSRATE) / URATE; the level is the deepest, the lead time
// the longest cumulated one.
std::map<std::string, Need> ReferenceWalk(const std::vector<Bom>& bom, const std::map<std::string, long>& lead,
                                          const std::string& top, double qty, long top_lead) {
  std::map<std::string, Need> out;
  std::function<void(const std::string&, double, int, long)> walk = [&](const std::string& a, double q, int lv,
                                                                          long ld) {
    for (const Bom& b : bom) {
      if (a != b.assm) continue;
      const double amount = ((b.engqty * q) * (1 + b.wsrate)) / b.urate;
      const long l = ld + lead.at(b.comp);
      Need& n = out[b.comp];
      n.qty += amount;
      n.level = std::max(n.level, lv + 1);
      n.lead = std::max(n.lead, l);
      walk(b.comp, amount, lv + 1, l);
    }
  };
  walk(top, qty, 0, top_lead);
  return out;
}

class Requirement : public RequirementDb {};

TEST_P(Requirement, AllLevelsMatchTheReferenceWalkInBothRowOrders) {
  struct Shape {
    const char* name;
    std::vector<Bom> bom;
  } shapes[] = {
      // A reached again below C: D needs 2 + 1 = 3, whatever the row order.
      {"reached again", {{"A", "B", 2, 0, 1}, {"A", "C", 1, 0, 1}, {"C", "B", 1, 0, 1}, {"B", "D", 1, 0, 1}}},
      {"diamond with rates",
       {{"A", "B", 3, 0.05, 1},
        {"A", "C", 0.7, 0.1, 3},
        {"B", "D", 1.3, 0.02, 1},
        {"C", "D", 2, 0, 0.25},
        {"C", "E", 1.1, 0.1, 1},
        {"D", "E", 4, 0.03, 7},
        {"E", "F", 0.333, 0, 1},
        {"B", "F", 9, 0.5, 2}}},
  };
  const std::map<std::string, long> lead = {{"A", 2}, {"B", 3}, {"C", 10}, {"D", 1}, {"E", 4}, {"F", 0}};
  for (const auto& shape : shapes) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + (reversed ? " reversed" : ""));
      Sql("Delete From PARTS");
      Sql("Delete From ASSMBOM");
      for (const auto& [p, l] : lead) Part(p, std::to_string(l));
      std::vector<Bom> rows = shape.bom;
      if (reversed) std::reverse(rows.begin(), rows.end());
      for (const Bom& b : rows) Line(b.assm, b.comp, Num(b.engqty), Num(b.wsrate), Num(b.urate));
      auto o = Make("Velmora.CCOMRP");
      auto rs = Template();
      ASSERT_EQ(Spread(o, "A", 7, 5, rs), 1) << Desc(o);
      auto expected = ReferenceWalk(shape.bom, lead, "A", 7, 5);
      ASSERT_EQ(rs->RecordCount(), static_cast<int>(expected.size()));
      for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
        const std::string part = rs->Field("PARTNO").Value().ToString();
        SCOPED_TRACE(part);
        const Need& n = expected.at(part);
        EXPECT_NEAR(rs->Field("MRPQTY").Value().ToDouble(), n.qty, 1e-12 * std::fabs(n.qty));
        EXPECT_EQ(rs->Field("BOMLEVEL").Value().ToLong(), n.level);
        EXPECT_EQ(rs->Field("LEADTIME").Value().ToDouble(), n.lead);
      }
    }
  }
}

TEST_P(Requirement, OrderLinesOneLevelAndAllLevels) {
  Part("BIKE", "2");
  Part("FRAME", "3", "PCS", "B");
  Part("WHEEL", "4", "PCS", "A");
  Part("SPOKE", "1", "PCS", "A");
  Part("TUBE", "5", "KG", "A");
  Line("BIKE", "FRAME");
  Line("BIKE", "WHEEL", "2", "0.05");  // 2 x 10 x 1.05 = 21
  Line("WHEEL", "SPOKE", "36");
  Line("FRAME", "TUBE", "1.5", "0", "4");
  Line("WHEEL", "GHOST");  // no PARTS row: takes no part
  Sql("Update PARTS Set COLORNM=NULL Where PARTNO='SPOKE'");
  Order("CO1");
  OrderLine("CO1", 1, "BIKE", 4, "", 1);
  OrderLine("CO1", 2, "BIKE", 5);  // two lines of one part add up
  OrderLine("CO1", 3, "NOPART", 5);
  int yields = 0;
  SetYieldHook([&] { ++yields; });
  auto o = Make("Velmora.CCOMRP");
  auto one = Fetch(o, "CO1", 1);
  ASSERT_TRUE(one) << Desc(o);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Desc(o), "");
  // Sorted by level, category name, part number; the ordered part is no row.
  EXPECT_EQ(Req(*one), "1|WHEEL|21|6\n1|FRAME|10|5\n");
  EXPECT_EQ(one->ActiveConnection(), nullptr);
  EXPECT_EQ(one->CursorLocation(), data::adUseClient);
  EXPECT_EQ(one->Sort(), "BOMLEVEL,CATEGORYNM,PARTNO");
  EXPECT_GT(yields, 0);

  auto all = Fetch(o, "CO1");
  ASSERT_TRUE(all) << Desc(o);
  // SPOKE: 36 x 21 = 756; TUBE in KG (no UNITS row): 1.5 x 10 / 4 = 3.75.
  EXPECT_EQ(Req(*all), "1|WHEEL|21|6\n1|FRAME|10|5\n2|SPOKE|756|7\n2|TUBE|3.75|10\n");
  EXPECT_EQ(Rows(*all).substr(0, 40), "1|WHEEL|name WHEEL|red|A|PCS|21|6\n1|FRAM");
  all->MoveLast();
  all->MovePrevious();
  EXPECT_EQ(all->Field("COLORNM").Value(), Variant(""));  // a Null text as the empty text
}

TEST_P(Requirement, SavedMaterialListAndEmptyCases) {
  Part("A");
  Part("B", "1", "PCS", "Z");
  Part("C", "1", "KG", "A");
  Part("LEAF");
  Unit("PCS", "1");
  Order("CO1", "0", "0");
  OrderLine("CO1", 1, "A", 1);
  Line("A", "C");
  Sql("Insert Into MMODTBOM (CONO,PARTNO,BOMLEVEL,QTY,LEADTIME) Values ('CO1','B',2,2.0001,9)");
  Sql("Insert Into MMODTBOM (CONO,PARTNO,BOMLEVEL,QTY,LEADTIME) Values ('CO1','C',1,1.23456,4)");
  auto o = Make("Velmora.CCOMRP");
  // The saved rows whatever the header and IsSpread say, rounded by unit.
  for (int spread : {0, 1}) {
    auto rs = Fetch(o, "CO1", spread, 1);
    ASSERT_TRUE(rs) << Desc(o);
    EXPECT_EQ(Req(*rs), "1|C|1.235|4\n2|B|3|9\n");
  }
  struct Case {
    const char* cono;
    int defbom;
    const char* text;
  } cases[] = {
      {"CO2", 1, ""},                    // saved list without rows
      {"NOLINES", 0, "Record not found!"},  // no order line: the text with number 0
      {"LEAFS", 0, ""},                  // lines whose parts have no BOM
  };
  Order("LEAFS");
  OrderLine("LEAFS", 1, "LEAF", 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cono);
    auto rs = Fetch(o, c.cono, 0, c.defbom);
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->EOF() && rs->BOF());
    EXPECT_EQ(rs->FieldCount(), 8);
    EXPECT_EQ(Err(o), 0);
    EXPECT_EQ(Desc(o), c.text);
  }
}

TEST_P(Requirement, RoundingByUnit) {
  Unit("PCS", "1");
  Unit("G", "0");
  struct Case {
    const char* unit;
    const char* engqty;
    const char* wsrate;
    double qty;
    const char* rounded;
  } cases[] = {
      {"PCS", "2.0001", "0", 1, "3"},  {"PCS", "2", "0", 1, "2"},      {"PCS", "-2.5", "0", 1, "-2"},
      {"PCS", "1", "0.1", 100, "110"},  // 110.00000000000001 is 110 pieces
      {"G", "2.00049", "0", 1, "2"},   {"G", "2.0006", "0", 1, "2.001"}, {"NONE", "2.0006", "0", 1, "2.001"},
      {"", "0.00049", "0", 1, "0"},    {"", "0.0015", "0", 1, "0.002"},
  };
  Part("TOP");
  Order("CO1");
  OrderLine("CO1", 1, "TOP", 1);
  int i = 0;
  std::string expected;
  for (const auto& c : cases) {
    const std::string part = "P" + std::to_string(i++);
    Part(part, "0", c.unit);
    Sql("Delete From ASSMBOM");
    Line("TOP", part, c.engqty, c.wsrate);
    Sql("Delete From CODETAIL");
    OrderLine("CO1", 1, "TOP", c.qty);
    auto rs = Fetch(Make("Velmora.CCOMRP"), "CO1");
    ASSERT_TRUE(rs);
    EXPECT_EQ(Req(*rs), "1|" + part + "|" + c.rounded + "|1\n") << c.unit << " " << c.engqty;
  }
}

TEST_P(Requirement, LeadTimesAndErrors) {
  Part("A", "NULL");
  Part("B");
  Part("N", "NULL");
  Part("Z", "1");
  Part("Y");
  Line("A", "B");
  Line("Z", "B", "1", "0", "0");  // URATE 0
  Line("Y", "B", "NULL");
  Order("CUST", "0");
  OrderLine("CUST", 1, "A", 1);
  Order("PROD", "1");
  OrderLine("PROD", 1, "A", 1);
  Order("DIV");
  OrderLine("DIV", 1, "Z", 1);
  Order("NUL");
  OrderLine("NUL", 1, "Y", 1);
  Order("QTY");
  OrderLine("QTY", 1, "B", 1);
  Sql("Update CODETAIL Set SAVEQTY=NULL Where CONO='QTY'");
  auto o = Make("Velmora.CCOMRP");
  // A production order's line counts a Null lead time as 0.
  auto rs = Fetch(o, "PROD");
  ASSERT_TRUE(rs) << Desc(o);
  EXPECT_EQ(Req(*rs), "1|B|1|1\n");
  struct Case {
    const char* cono;
    float err;
  } cases[] = {{"CUST", 94}, {"DIV", 11}, {"NUL", 94}, {"QTY", 94}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cono);
    EXPECT_FALSE(Fetch(o, c.cono));
    EXPECT_EQ(Err(o), c.err);
    EXPECT_NE(Desc(o), "");
  }
  // A component's Null lead time: no error one level down, 94 with all
  // levels (it is spread in turn).
  Line("B", "N");
  rs = Fetch(o, "PROD", 1);
  ASSERT_TRUE(rs);
  EXPECT_FALSE(Fetch(o, "PROD", 0));
  EXPECT_EQ(Err(o), 94);
}

TEST_P(Requirement, BomThatLoopsEndsTheSpread) {
  for (const char* p : {"A", "B", "C", "Z"}) Part(p);
  Line("A", "B");
  Line("A", "Z");
  Line("B", "C");
  Line("C", "A");
  Order("CO1");
  OrderLine("CO1", 1, "A", 1);
  auto o = Make("Velmora.CCOMRP");
  EXPECT_FALSE(Fetch(o, "CO1"));
  EXPECT_EQ(Err(o), 10000015);
  EXPECT_EQ(Desc(o), "Nested Error! The bill of material loops: A > B > C > A");
  // One level down there is no loop to meet.
  EXPECT_TRUE(Fetch(o, "CO1", 1));
  EXPECT_EQ(Err(o), 0);

  auto rs = Template();
  EXPECT_EQ(Spread(o, "B", 2, 0, rs), 0);
  EXPECT_EQ(Err(o), 10000015);
  EXPECT_EQ(Desc(o), "Nested Error! The bill of material loops: B > C > A > B");
  // The rows spread before the loop was met stay, sorted by part number.
  EXPECT_EQ(rs->Sort(), "PARTNO");
  EXPECT_EQ(Req(*rs), "2|A|2|2\n3|B|2|3\n1|C|2|1\n");
}

TEST_P(Requirement, IntoTheCallersRecordset) {
  for (const char* p : {"S1", "S2", "X", "Y", "LEAF"}) Part(p);
  Line("S1", "X", "2");
  Line("S2", "X", "3");
  Line("X", "Y");
  Line("S2", "BAD", "1", "0", "0");
  Part("BAD");
  auto o = Make("Velmora.CCOMRP");
  auto rs = Template();
  // Two calls add up, as the subcontracting order spreads line by line.
  ASSERT_EQ(Spread(o, "S1", 1, 10, rs, 0), 1);
  EXPECT_EQ(Req(*rs), "1|X|2|11\n2|Y|2|12\n");
  ASSERT_EQ(Spread(o, "X", 1, 20, rs, 3), 1);
  EXPECT_EQ(Req(*rs), "1|X|2|11\n4|Y|3|21\n");
  // One level only.
  ASSERT_EQ(Spread(o, "S1", 1, 0, rs, 0, Variant(int16_t{1})), 1);
  EXPECT_EQ(Req(*rs), "1|X|4|11\n4|Y|3|21\n");
  // No BOM: 1, nothing changed, the caller's sort and current row included.
  rs->SetSort("LEADTIME DESC");
  rs->MoveLast();
  ASSERT_EQ(Spread(o, "LEAF", 1, 0, rs), 1);
  EXPECT_EQ(rs->Sort(), "LEADTIME DESC");
  EXPECT_EQ(rs->Field("PARTNO").Value().ToString(), "X");
  rs->SetSort("PARTNO");
  EXPECT_EQ(Req(*rs), "1|X|4|11\n4|Y|3|21\n");
  // A failure leaves what was changed before it (BAD's line comes after X
  // in the rows as written or before; either way X's rows before the error
  // stay) and reports the error.
  Sql("Delete From ASSMBOM Where ASSMNO='S2' And PARTNO='X'");
  Line("S2", "X", "3");
  rs->SetSort("");
  EXPECT_EQ(Spread(o, "S2", 1, 0, rs), 0);
  EXPECT_EQ(Err(o), 11);
  EXPECT_EQ(rs->Sort(), "PARTNO");
  const std::string after = Req(*rs);
  EXPECT_TRUE(after == "1|X|4|11\n4|Y|3|21\n" || after == "1|X|7|11\n4|Y|6|21\n") << after;
  // Errors are not cleared by a call that succeeds.
  ASSERT_EQ(Spread(o, "LEAF", 1, 0, rs), 1);
  EXPECT_EQ(Err(o), 11);
}

TEST_P(Requirement, UnitTestNeedsNoInitialisation) {
  Unit("PCS", "1");
  Unit("KG", "NULL");
  Unit("BOX", "2");
  // No settings at all: the object never initialises and never traps.
  ObjectPtr o = CreateObject("Velmora.CCOMRP");
  struct Case {
    const char* unit;
    int32_t whole;
  } cases[] = {{"PCS", 1}, {"KG", 0}, {"BOX", 0}, {"NONE", 0}, {"O'NE", 0}};
  for (const auto& c : cases) {
    Args a{Variant(c.unit), Variant(cn_)};
    EXPECT_EQ(o->Call("GetUPropIsCount", a), Variant(c.whole)) << c.unit;
  }
  Args bad{Variant("PCS"), Variant()};
  EXPECT_THROW(o->Call("GetUPropIsCount", bad), RuntimeError);
}

// The BOM line queries among the statements recorded.
int BomQueries(const data::StatementRecorder& rec) {
  int n = 0;
  for (const auto& t : rec.texts())
    if (t.find("From ASSMBOM") != std::string::npos) ++n;
  return n;
}

// One query per batch of distinct assemblies, not one per path.
TEST_P(Requirement, SharedAssembliesAreReadOnce) {
  Part("TOP");
  for (int level = 1; level <= 4; ++level)
    for (int i = 0; i < 3; ++i) Part("L" + std::to_string(level) + std::to_string(i));
  for (int i = 0; i < 3; ++i) Line("TOP", "L1" + std::to_string(i));
  for (int level = 1; level < 4; ++level)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) Line("L" + std::to_string(level) + std::to_string(i), "L" + std::to_string(level + 1) + std::to_string(j));
  Order("CO1");
  OrderLine("CO1", 1, "TOP", 1);
  auto o = Make("Velmora.CCOMRP");
  data::StatementRecorder rec;
  auto rs = Fetch(o, "CO1");
  ASSERT_TRUE(rs) << Desc(o);
  const int bom_queries = BomQueries(rec);
  EXPECT_LE(bom_queries, 5);
  // Level 4 parts: 3^4 paths of 1 each spread over 3 parts.
  rs->MoveLast();
  EXPECT_EQ(rs->Field("MRPQTY").Value().ToDouble(), 27);
  EXPECT_EQ(rs->Field("BOMLEVEL").Value().ToLong(), 4);
}

// A level of 300 distinct assemblies, spelled in both cases, is read by one
// query; the levels below it by one query each.
TEST_P(Requirement, AWideLevelIsOneQuery) {
  cn_->BeginTrans();
  Part("TOP");
  for (int i = 0; i < 300; ++i) {
    const std::string a = "A" + std::to_string(i), c = "C" + std::to_string(i % 7);
    Part(a);
    Line("TOP", i % 2 ? a : "a" + std::to_string(i));
    Line(a, c);
  }
  for (int i = 0; i < 7; ++i) Part("C" + std::to_string(i));
  cn_->CommitTrans();
  Order("CO1");
  OrderLine("CO1", 1, "TOP", 1);
  auto o = Make("Velmora.CCOMRP");
  data::StatementRecorder rec;
  auto rs = Fetch(o, "CO1");
  ASSERT_TRUE(rs) << Desc(o);
  const int bom_queries = BomQueries(rec);
  EXPECT_EQ(bom_queries, 3);  // TOP, its 300 components, their 7 components
  EXPECT_EQ(rs->RecordCount(), 307);
  rs->MoveLast();
  EXPECT_EQ(rs->Field("BOMLEVEL").Value().ToLong(), 2);
}

INSTANTIATE_TEST_SUITE_P(Db, Requirement, test::Backends(), test::BackendName);

}  // namespace
}  // namespace requirement_test
