// The order quantity checks: ordered, received and returned quantities of a
// purchase or return line, the kinds of a number, the requirement of an
// order over its bill of material (rounded per order row, in part order on
// every backend, with a loop ending in 10000015), and the quantities other
// transactions issued. The explosion's result is compared with a literal
// walk that queries once per BOM node.
#include <gtest/gtest.h>

#include <functional>

#include "erp/data/trace.h"
#include "stock_db.h"

namespace stock_test {
namespace {

class ChecksTest : public StockDb {
 protected:
  void Order(const std::string& co, int status, std::initializer_list<std::pair<const char*, double>> lines) {
    Sql("Insert Into COHD (CONO, STATUSSN) Values (" + vb::Quote(co) + "," + std::to_string(status) + ")");
    int sn = 0;
    for (auto& [part, qty] : lines)
      Sql("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, TEMPLETQTY) Values (" + vb::Quote(co) + "," +
          std::to_string(++sn) + "," + vb::Quote(part) + "," + vb::FormatDouble(qty) + ",0)");
  }
  double MrpQty(const ObjectPtr& o, const char* order, const char* part, const char* type = nullptr) {
    Args a{Variant(order), Variant(part)};
    if (type) a.values.push_back(Variant(type));
    return o->Call("GetMRPQty", a).ToDouble();
  }
  // The literal walk: one query per node, recursion per level.
  double Literal(const std::string& assm, const std::string& wanted, double q) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open("Select ASSMBOM.* From ASSMBOM Where ASSMNO=" + vb::Quote(assm), cn_, data::adOpenStatic,
             data::adLockReadOnly);
    std::vector<std::tuple<std::string, double, double, double>> lines;
    for (; !rs->EOF(); rs->MoveNext())
      lines.emplace_back(rs->Field("PARTNO").Value().ToString(), rs->Field("ENGQTY").Value().ToDouble(),
                         rs->Field("WSRATE").Value().ToDouble(), rs->Field("URATE").Value().ToDouble());
    rs->Close();
    double total = 0;
    for (auto& [part, e, w, u] : lines) {
      const double lq = q * e * (1 + w) / u;
      total += part == wanted ? lq : Literal(part, wanted, lq);
    }
    return total;
  }
};

TEST_P(ChecksTest, OrderedReceivedAndReturned) {
  Sql("Insert Into POHD (PONO, STATUSSN) Values ('PO1', 1)");
  Sql("Insert Into POHD (PONO, STATUSSN) Values ('PO2', 0)");
  Sql("Insert Into PODT (PONO, SN, PARTNO, POQTY, DEDUCTQTY) Values ('PO1', 1, 'P1', 10, 2)");
  Sql("Insert Into PODT (PONO, SN, PARTNO, POQTY, DEDUCTQTY) Values ('PO2', 1, 'P1', 10, 0)");
  Head("RC1", "STK010POREV", "2026/01/03");
  Line("RC1", "PO1", 1, "P1", 4);
  Line("RC1", "PO2", 1, "P1", 6);
  Head("RC9", "STK010POREV", "2026/01/03", "D1", "", 3);  // cancelled: not counted
  Line("RC9", "PO1", 1, "P1", 100);
  Head("RT1", "STK011PORTN", "2026/01/04");
  Line("RT1", "PO1", 1, "P1", -1);
  Line("RT1", "X", 2, "P1", -5);  // a return line ...
  Head("RC2", "STK010POREV", "2026/01/05");
  Line("RC2", "RT1", 2, "P1", 3);  // ... and its replacement delivery
  struct Case {
    const char* ref;
    int sn;
    Variant kind;
    double po, rev, rtn;
  } cases[] = {{"PO1", 1, Variant::Missing(), 12, 4, -1},
               {"PO2", 1, Variant("PO"), 0, 6, 0},
               {"RT1", 2, Variant(""), 5, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    auto o = MakeStock("CTranDetail");
    Args a{Variant(c.ref), Variant(c.sn), Variant(-1.0), Variant(-1.0), Variant(-1.0)};
    if (!c.kind.IsMissing()) a.values.push_back(c.kind);
    EXPECT_EQ(o->Call("PORefQty", a).ToDouble(), 100) << Desc(o);
    EXPECT_EQ(a.values[2].ToDouble(), c.po);
    EXPECT_EQ(a.values[3].ToDouble(), c.rev);
    EXPECT_EQ(a.values[4].ToDouble(), c.rtn);
  }
}

TEST_P(ChecksTest, KindsOfANumber) {
  Sql("Insert Into POHD (PONO, STATUSSN) Values ('N1', 0)");
  Head("N1", "STK011PORTN", "2026/01/04");
  Head("N2", "STK011PORTN", "2026/01/04");
  Sql("Insert Into SOHD (SONO) Values ('M1')");
  Sql("Insert Into COHD (CONO, STATUSSN) Values ('M1', 1)");
  Sql("Insert Into COHD (CONO, STATUSSN) Values ('M2', 0)");
  auto o = MakeStock("CTranDetail");
  struct Case {
    const char* no;
    int po;
    const char* order;
  } cases[] = {{"N1", 1, ""}, {"N2", 2, ""}, {"M1", 0, "SO"}, {"M2", 0, "MO"}, {"it's", 0, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(o->Call("POExam", {Variant(c.no)}).ToLong(), c.po) << c.no;
    EXPECT_EQ(o->Call("OrderTypeExam", {Variant(c.no)}).ToString(), c.order) << c.no;
    EXPECT_EQ(Err(o), 0);
  }
}

TEST_P(ChecksTest, OrderRequirementOverTheBom) {
  // A 10 x 2 x 1.05 = 21; B through sub-assembly S: 10 x 2 x 1.05 x 3 = 63.
  Bom("A", "W", 2, 0.05);
  Bom("B", "S", 2, 0.05);
  Bom("S", "W", 3);
  // Two rows needing 0.333 each: rounded per row, 0.33 + 0.33.
  Bom("C1", "W", 0.333);
  Bom("C2", "W", 0.333);
  Order("OA", 1, {{"A", 10}});
  Order("OB", 1, {{"B", 10}});
  Order("OC", 1, {{"C1", 1}, {"C2", 1}});
  Order("OU", 0, {{"A", 10}});
  Order("OR", 1, {{"W", 4}, {"W", 1}, {"A", 10}});
  Sql("Insert Into SOHD (SONO) Values ('SO1')");
  Sql("Insert Into SODTBOM (SONO, PARTNO, QTY) Values ('SO1', 'W', 8)");
  struct Case {
    const char* order;
    const char* type;
    double qty;
  } cases[] = {{"OA", nullptr, 21},         {"OB", "MO", 63},          {"OC", "STK020MISS", 0.66},
               {"OR", "STK022REVMO", 26},   // A (21) sorts before W: 21 + 5
               {"OR", "MO", 21},            // the ordered W itself is no component
               {"SO1", "STK020MISSSO", 8},  {"SO1", "STK022REVSO", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " " + (c.type ? c.type : "-"));
    auto o = MakeStock("CTranDetail");
    EXPECT_DOUBLE_EQ(MrpQty(o, c.order, "W", c.type), c.qty) << Desc(o);
    EXPECT_EQ(Err(o), 0);
  }
  auto o = MakeStock("CTranDetail");
  EXPECT_EQ(MrpQty(o, "OU", "W"), 0);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Desc(o), "Manufacture Order detail is empty! ");
  EXPECT_EQ(MrpQty(o, "OA", "W", "XX"), 0);
  EXPECT_NE(Err(o), 0);
  EXPECT_EQ(MrpQty(o, "SO1", "NONE", "STK022REVSO"), 0);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Desc(o), "");
}

TEST_P(ChecksTest, ALoopEndsWithTheNestingErrorAndItsPath) {
  Bom("A", "B", 1);
  Bom("B", "C", 1);
  Bom("C", "A", 1);
  Order("OL", 1, {{"A", 1}});
  auto o = MakeStock("CTranDetail");
  EXPECT_EQ(MrpQty(o, "OL", "W"), 0);
  EXPECT_EQ(Err(o), 10000015);
  EXPECT_NE(Desc(o).find("A > B > C > A"), std::string::npos) << Desc(o);
  // A Null and a zero divisor are run-time errors of the walk.
  Sql("Delete From ASSMBOM");
  Sql("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE) Values ('A', 'W', Null, 0, 1)");
  EXPECT_EQ(MrpQty(o, "OL", "W"), 0);
  EXPECT_EQ(Err(o), 94);
  Sql("Delete From ASSMBOM");
  Bom("A", "W", 1, 0, 0);
  EXPECT_EQ(MrpQty(o, "OL", "W"), 0);
  EXPECT_EQ(Err(o), 11);
}

TEST_P(ChecksTest, ExplosionReadsEachAssemblyOnceAndMatchesTheLiteralWalk) {
  // Three levels of three parts, each assembly using all three of the next
  // level: 1 + 3 + 9 + 27 nodes but only 7 assemblies.
  for (int j = 0; j < 3; ++j) Bom("TOP", "L1-" + std::to_string(j), j + 1, 0.02);
  for (int lvl = 1; lvl < 3; ++lvl)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        Bom("L" + std::to_string(lvl) + "-" + std::to_string(i), "L" + std::to_string(lvl + 1) + "-" + std::to_string(j),
            0.7 + j, 0.1 * i, 1 + i);
  for (int i = 0; i < 3; ++i) Bom("L3-" + std::to_string(i), "W", 1.3 + i, 0.05, 3);
  Order("OT", 1, {{"TOP", 7}});
  auto o = MakeStock("CTranDetail");
  data::StatementRecorder rec;
  const double got = MrpQty(o, "OT", "W");
  int bom_queries = 0;
  for (const auto& s : rec.texts()) bom_queries += s.find("From ASSMBOM") != std::string::npos;
  EXPECT_LE(bom_queries, 3 + 1 + 3 + 1);  // at most one per assembly, plus one
  EXPECT_DOUBLE_EQ(got, vb::RoundHalfEven(Literal("TOP", "W", 7), 2));
}

// Assemblies are found whatever the case of their numbers, as the
// statement's condition finds them; the wanted part is matched exactly,
// case included. A component that names an assembly on its own path in
// another case is that assembly again: a loop.
TEST_P(ChecksTest, AssembliesSpelledInTwoCases) {
  Bom("A1", "sub", 2);
  Bom("SUB", "W", 3);
  Bom("Sub", "X", 1);
  Bom("B1", "sub", 1, 0.5);
  Order("OM", 1, {{"a1", 10}, {"b1", 4}, {"A2", 1}});
  auto o = MakeStock("CTranDetail");
  struct Case {
    const char* wanted;
    double qty;
  } cases[] = {{"W", 60 + 18}, {"w", 0}, {"X", 20 + 6}, {"SUB", 0}, {"sub", 20 + 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    const double literal = vb::RoundHalfEven(Literal("a1", c.wanted, 10), 2) +
                           vb::RoundHalfEven(Literal("b1", c.wanted, 4), 2) + Literal("A2", c.wanted, 1);
    EXPECT_DOUBLE_EQ(literal, c.qty);
    EXPECT_DOUBLE_EQ(MrpQty(o, "OM", c.wanted), c.qty);
    EXPECT_EQ(Err(o), 0) << Desc(o);
  }
  Bom("sub", "a1", 1);
  EXPECT_EQ(MrpQty(o, "OM", "W"), 0);
  EXPECT_EQ(Err(o), 10000015);
  EXPECT_NE(Desc(o).find("a1 > sub > a1"), std::string::npos) << Desc(o);
}

TEST_P(ChecksTest, IssuedOrReturnedByOtherTransactions) {
  Head("I1", "STK020MISS", "2026/01/03");
  Line("I1", "MO1", 0, "P1", -8);
  Head("I2", "STK020MISS", "2026/01/03", "D1", "", 0);
  Line("I2", "MO1", 0, "P1", -2);
  Head("I3", "STK020MISS", "2026/01/03", "D1", "", 3);  // cancelled
  Line("I3", "MO1", 0, "P1", -50);
  Head("R1", "STK021RTN1", "2026/01/04");
  Line("R1", "MO1", 0, "P1", 3);
  Head("EDIT", "STK020MISS", "2026/01/05");
  Line("EDIT", "MO1", 0, "P1", -100);  // the transaction being edited
  struct Case {
    const char* type;
    const char* kind;
    double qty;
    size_t queries;  // the net quantity runs the return query also without a return type
  } cases[] = {{"STK020MISS", nullptr, 7, 2},       {"STK020MISS", "", 7, 2},  {"STK020MISS", "STK020MISS", 10, 1},
               {"STK021RTN1", "STK021RTN1", 3, 1}, {"STK020MISS", "X", 0, 0}, {"OTHER", "", 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + (c.kind ? c.kind : "-"));
    auto o = MakeStock("CTranDetail");
    Args a{Variant("EDIT"), Variant("MO1"), Variant("P1"), Variant(c.type)};
    if (c.kind) a.values.push_back(Variant(c.kind));
    data::StatementRecorder rec;
    EXPECT_EQ(o->Call("IssuedOrRtnQty", a).ToDouble(), c.qty);
    EXPECT_EQ(rec.texts().size(), c.queries);
    if (c.kind && std::string(c.kind) == "X") { EXPECT_TRUE(rec.texts().empty()); }
  }
  {
    // The two statements of the net quantity, as written.
    auto o = MakeStock("CTranDetail");
    data::StatementRecorder rec;
    o->Call("IssuedOrRtnQty", {Variant("EDIT"), Variant("MO1"), Variant("P1"), Variant("STK020MISS")});
    EXPECT_EQ(rec.texts(),
              (std::vector<std::string>{
                  "Select STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From STKTRANDT Inner Join STKTRANHD On "
                  "STKTRANDT.TRANNO=STKTRANHD.TRANNO  Where STKTRANDT.TRANNO<>'EDIT' And STKTRANDT.REFERENCE='MO1' "
                  "And STKTRANDT.PARTNO='P1' And STKTRANHD.TRANTYPE='STK020MISS' And STKTRANHD.STATUSSN<>3 Group By "
                  "STKTRANDT.PARTNO",
                  "Select STKTRANHD.TRANTYPE,STKTRANDT.REFERENCE,STKTRANDT.PARTNO,SUM(STKTRANDT.QTY) AS QTY From "
                  "STKTRANDT Inner Join STKTRANHD On STKTRANDT.TRANNO=STKTRANHD.TRANNO Where "
                  "STKTRANDT.TRANNO<>'EDIT' And STKTRANDT.REFERENCE='MO1' AND STKTRANDT.PARTNO='P1' And  "
                  "STKTRANHD.TRANTYPE='STK021RTN1' And STKTRANHD.STATUSSN<>3 GROUP BY "
                  "STKTRANHD.TRANTYPE,STKTRANDT.REFERENCE,STKTRANDT.PARTNO"}));
  }
  // It neither clears nor sets up the error properties.
  auto o = MakeStock("CTranDetail");
  MrpQty(o, "NONE", "W", "XX");
  const float before = Err(o);
  ASSERT_NE(before, 0);
  o->Call("IssuedOrRtnQty", {Variant("EDIT"), Variant("MO1"), Variant("P1"), Variant("STK020MISS")});
  EXPECT_EQ(Err(o), before);
}

INSTANTIATE_TEST_SUITE_P(Db, ChecksTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
