// Part and assembly numbers spelled in two letter cases: the order
// requirement and the order report's part cost against the statements that
// the operations stand for, run one by one on the same database, which
// compares such numbers without regard to case.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "requirement_db.h"

namespace requirement_test {
namespace {

class KeyCase : public RequirementDb {
 protected:
  void SetUp() override {
    RequirementDb::SetUp();
    Part("A1", "2");
    Part("A2", "1");
    Part("S1", "1");
    Part("P1", "3");
    Part("C1", "1");
    // The bills name their parts in the other case than PARTS does.
    Line("a1", "p1", "2");
    Line("A1", "s1");
    Line("A2", "P1", "3");
    Line("a2", "S1");
    Line("S1", "c1", "4");
    Order("CO1");
    OrderLine("CO1", 1, "A1", 1);
    OrderLine("CO1", 2, "a2", 2);
    OrderLine("CO1", 3, "a1", 10);
  }

  // The part's number as its PARTS row spells it, found by the database.
  std::string Master(const std::string& part) {
    auto rs = std::make_shared<data::Recordset>();
    rs->Open("SELECT PARTNO FROM PARTS WHERE PARTNO=" + Lit(part), cn_, data::adOpenStatic, data::adLockReadOnly);
    const std::string m = rs->EOF() ? part : rs->Field("PARTNO").Value().ToString();
    rs->Close();
    return m;
  }

  // The requirement by the statements one by one: the order lines, then
  // each assembly's BOM query, path by path; a component is the part that
  // the database finds for its number. "level|part|qty|lead" lines in
  // level and part order.
  std::string Reference(bool one_level) {
    struct Need {
      int level = 0;
      double qty = 0;
      long lead = 0;
    };
    std::map<std::string, Need> needs;
    std::function<void(const std::string&, double, int, long)> walk = [&](const std::string& assm, double qty,
                                                                          int level, long lead) {
      auto bom = std::make_shared<data::Recordset>();
      bom->Open("Select ASSMBOM.*,PARTS.LEADTIME From ASSMBOM INNER JOIN PARTS ON ASSMBOM.PARTNO=PARTS.PARTNO "
                " Where ASSMBOM.ASSMNO=" + Lit(assm),
                cn_, data::adOpenStatic, data::adLockReadOnly);
      std::vector<std::tuple<std::string, double, long>> rows;
      for (; !bom->EOF(); bom->MoveNext())
        rows.emplace_back(bom->Field("PARTNO").Value().ToString(),
                          bom->Field("ENGQTY").Value().ToDouble() * qty * (1 + bom->Field("WSRATE").Value().ToDouble()) /
                              bom->Field("URATE").Value().ToDouble(),
                          lead + bom->Field("LEADTIME").Value().ToLong());
      bom->Close();
      for (const auto& [comp, amount, comp_lead] : rows) {
        Need& n = needs[Master(comp)];
        n.qty += amount;
        n.level = std::max(n.level, level + 1);
        n.lead = std::max(n.lead, comp_lead);
        if (!one_level) walk(comp, amount, level + 1, comp_lead);
      }
    };
    auto lines = std::make_shared<data::Recordset>();
    lines->Open(
        "Select CODETAIL.PARTNO,CODETAIL.COQTY+CODETAIL.TEMPLETQTY+CODETAIL.SAVEQTY AS QTY,PARTS.LEADTIME From "
        "CODETAIL INNER JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO WHERE CODETAIL.CONO='CO1' ORDER BY "
        "CODETAIL.PARTNO",
        cn_, data::adOpenStatic, data::adLockReadOnly);
    std::vector<std::tuple<std::string, double, long>> tops;
    for (; !lines->EOF(); lines->MoveNext())
      tops.emplace_back(lines->Field("PARTNO").Value().ToString(), lines->Field("QTY").Value().ToDouble(),
                        lines->Field("LEADTIME").Value().ToLong());
    lines->Close();
    for (const auto& [part, qty, lead] : tops) walk(part, qty, 0, lead);
    std::map<std::pair<int, std::string>, std::string> ordered;
    for (const auto& [part, n] : needs)
      ordered[{n.level, part}] = std::to_string(n.level) + "|" + part + "|" + Num(n.qty) + "|" +
                                 std::to_string(n.lead) + "\n";
    std::string out;
    for (const auto& [key, line] : ordered) out += line;
    return out;
  }
};

// One row per part, spelled as PARTS spells it: p1 and P1 of two bills are
// one part, and s1 reaches the lines of S1.
TEST_P(KeyCase, RequirementHasOneRowPerPart) {
  auto o = Make("Velmora.CCOMRP");
  struct Case {
    int spread;
    const char* expected;
  } cases[] = {
      {1, "1|P1|28|5\n1|S1|13|3\n"},
      {0, "1|P1|28|5\n1|S1|13|3\n2|C1|52|4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spread);
    auto rs = Fetch(o, "CO1", c.spread);
    ASSERT_TRUE(rs) << Desc(o);
    EXPECT_EQ(Reference(c.spread != 0), c.expected);
    EXPECT_EQ(Req(*rs), c.expected);
  }
  // Into a caller's recordset, one assembly after the other.
  auto rs = Template();
  ASSERT_EQ(Spread(o, "a1", 1, 0, rs), 1) << Desc(o);
  ASSERT_EQ(Spread(o, "A2", 2, 0, rs), 1) << Desc(o);
  rs->SetSort("BOMLEVEL,PARTNO");
  EXPECT_EQ(Req(*rs), "1|P1|8|3\n1|S1|3|1\n2|C1|12|2\n");
}

// The part cost of the customer order's report sums the part's receipts
// booked to the order in either spelling, as the Part's receipt query does.
TEST_P(KeyCase, OrderReportCostsTheReceiptsOfEitherSpelling) {
  Order("MO1", "1");
  OrderLine("MO1", 1, "A1", 1, "CO1");
  Sql("Insert Into POHD (PONO,CURRENCYNM) Values ('PO1',NULL)");
  struct Tran {
    const char *no, *type, *part, *reference, *mono;
    double qty, uprice;
  } trans[] = {
      {"T1", "STK020MISS", "P1", "mo1", "NULL", -5, 0},
      {"R1", "STK010POREV", "p1", "PO1", "co1", 10, 2},
      {"R2", "STK010POREV", "P1", "PO1", "CO1", 30, 3},
  };
  for (const auto& t : trans) {
    Sql("Insert Into STKTRANHD (TRANNO,TRANTYPE,TRANDT,STATUSSN) Values (" + Lit(t.no) + "," + Lit(t.type) +
        ",'2026/01/05',1)");
    Sql("Insert Into STKTRANDT (TRANNO,PARTNO,QTY,UPRICE,REFERENCE,MONO) Values (" + Lit(t.no) + "," + Lit(t.part) +
        "," + Num(t.qty) + "," + Num(t.uprice) + "," + Lit(t.reference) + "," +
        (std::string(t.mono) == "NULL" ? "NULL" : Lit(t.mono)) + ")");
  }
  // The cost by the Part's own receipt query for the part.
  auto rec = std::make_shared<data::Recordset>();
  rec->Open(
      "Select STKTRANHD.TRANDT,STKTRANDT.QTY,STKTRANDT.UPRICE,POHD.CURRENCYNM From (STKTRANDT INNER JOIN STKTRANHD ON "
      "STKTRANDT.TRANNO=STKTRANHD.TRANNO) INNER JOIN POHD ON STKTRANDT.REFERENCE=POHD.PONO  WHERE "
      "STKTRANHD.STATUSSN=1 AND STKTRANDT.MONO='CO1' AND STKTRANHD.TRANTYPE='STK010POREV' AND STKTRANDT.UPRICE>0 AND "
      "STKTRANDT.PARTNO='P1' ORDER BY STKTRANHD.TRANDT DESC",
      cn_, data::adOpenStatic, data::adLockReadOnly);
  double amount = 0, qty = 0;
  for (; !rec->EOF(); rec->MoveNext()) {
    amount += rec->Field("QTY").Value().ToDouble() * rec->Field("UPRICE").Value().ToDouble();
    qty += rec->Field("QTY").Value().ToDouble();
  }
  rec->Close();
  ASSERT_EQ(amount / qty, 2.75);

  auto o = Make("Velmora.CCOMRP");
  Args a{Variant("CO1")};
  auto rs = o->Call("COTranDTRecs", a).As<data::Recordset>();
  ASSERT_TRUE(rs) << Desc(o);
  ASSERT_FALSE(rs->EOF());
  bool issue = false;
  for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
    if (rs->Field("TRANNO").Value().IsNull()) continue;
    issue = true;
    EXPECT_EQ(rs->Field("PARTNO").Value(), Variant("P1"));
    EXPECT_EQ(rs->Field("QTY").Value().ToDouble(), 5);
    EXPECT_EQ(rs->Field("UPRICE").Value().ToDouble(), amount / qty);
  }
  EXPECT_TRUE(issue);
}

INSTANTIATE_TEST_SUITE_P(Db, KeyCase, erp::test::Backends(), erp::test::BackendName);

}  // namespace
}  // namespace requirement_test
