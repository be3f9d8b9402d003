// The BOM explosion: rows in depth-first pre-order with the components of a
// parent by category and part number, quantities per parent, shared
// sub-assemblies listed at every place but read once, a BOM that loops
// ending with an error, and a database error that leaves the caller's
// recordset alone.
#include <gtest/gtest.h>

#include "erp/data/recordset.h"
#include "explosion/bom_walk.h"
#include "lists_db.h"

namespace lists_test {
namespace {

class Explosion : public ListsDb {
 protected:
  // FetchBOM by ProgID: the result, and the rows as "level|part|qty" lines.
  float Fetch(const ObjectPtr& o, const std::string& assembly, Variant& rs) {
    Args a{Variant(assembly), rs};
    float r = o->Call("FetchBOM", a).ToSingle();
    rs = a.values[1];
    return r;
  }
  static std::string Tree(data::Recordset& rs) {
    std::string out;
    if (rs.EOF() && rs.BOF()) return out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
      out += rs.Field("BOMLEVEL").Value().ToString() + "|" + rs.Field("PARTNO").Value().ToString() + "|" +
             rs.Field("ENGQTY").Value().ToString() + "\n";
    return out;
  }
};

TEST_P(Explosion, DepthFirstByCategoryThenPart) {
  Part("A");
  Part("B", "2");
  Part("C", "1");
  Part("D", "1");
  Part("E", "1");
  Line("A", "B", 2);
  Line("A", "C", 3);
  Line("B", "E", 5);
  Line("B", "D", 4);
  Line("A", "GHOST");  // no PARTS row: not listed
  Sql("Update ASSMBOM Set RPLSTATUS='*', NOTES='n' Where ASSMNO='A' And PARTNO='B'");
  Sql("Update ASSMBOM Set RPLSTATUS=NULL Where ASSMNO='B' And PARTNO='D'");
  Sql("Update PARTS Set COLORNM=NULL Where PARTNO='D'");
  int yields = 0;
  SetYieldHook([&] { ++yields; });
  auto o = Make("Brisel.CSPREADBOM");
  Variant rs;
  ASSERT_EQ(Fetch(o, "A", rs), 1);
  EXPECT_EQ(Err(o), 0);
  auto r = rs.As<data::Recordset>();
  ASSERT_TRUE(r);
  // D's quantity is per B, not per A.
  EXPECT_EQ(Tree(*r), "1|C|3\n1|B|2\n2|D|4\n2|E|5\n");
  EXPECT_EQ(yields, 4);
  EXPECT_EQ(r->ActiveConnection(), nullptr);
  EXPECT_EQ(r->CursorLocation(), data::adUseClient);
  // Texts of the line and the part, Null as the empty text; the line's
  // quantities and notes as stored (D's COLORNM and RPLSTATUS are Null).
  EXPECT_EQ(Rows(*r),
            "1||C|name of C|C1|red|PCS|PCS|3|0|1|NULL\n"
            "1|*|B|name of B|C1|red|PCS|PCS|2|0|1|n\n"
            "2||D|name of D|C1||PCS|PCS|4|0|1|NULL\n"
            "2||E|name of E|C1|red|PCS|PCS|5|0|1|NULL\n");
  r->MoveFirst();
  r->MoveNext();
  r->MoveNext();
  EXPECT_EQ(r->Field("BOMLEVEL").Value(), Variant(int32_t{2}));
}

TEST_P(Explosion, NoLinesGivesTheTwelveColumnsAndNoRow) {
  Part("LEAF");
  auto o = Make("Brisel.CSPREADBOM");
  for (const char* assembly : {"LEAF", "NOT A PART"}) {
    Variant rs;
    ASSERT_EQ(Fetch(o, assembly, rs), 1);
    auto r = rs.As<data::Recordset>();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->EOF());
    std::string names;
    for (int i = 0; i < r->FieldCount(); ++i) names += (i ? "," : "") + r->Field(i).Name();
    EXPECT_EQ(names, "BOMLEVEL,RPLSTATUS,PARTNO,PARTNM,COLORNO,COLORNM,UNITNM,ENGUNIT,ENGQTY,WSRATE,URATE,NOTES");
  }
}

// X and Y both use S, which uses R1 and R2: S and its explosion appear
// under both, but S's lines are read once, with the other parts of its level.
TEST_P(Explosion, SharedSubAssemblyIsListedEverywhereAndReadOnce) {
  for (const char* p : {"TOP", "X", "Y", "S", "R1", "R2"}) Part(p);
  Line("TOP", "X", 1);
  Line("TOP", "Y", 2);
  Line("X", "S", 3);
  Line("Y", "S", 4);
  Line("S", "R1", 5);
  Line("S", "R2", 6);
  const std::string tree = "1|X|1\n2|S|3\n3|R1|5\n3|R2|6\n1|Y|2\n2|S|4\n3|R1|5\n3|R2|6\n";
  auto o = Make("Brisel.CSPREADBOM");
  Variant rs;
  ASSERT_EQ(Fetch(o, "TOP", rs), 1);
  EXPECT_EQ(Tree(*rs.As<data::Recordset>()), tree);

  std::string walked;
  brisel::BomWalk walk(cn_);
  walk.Walk("TOP", [&](int32_t level, const brisel::BomLine& line) {
    walked += std::to_string(level) + "|" + std::string(line.component) + "|" + line.Column(7).ToString() + "\n";
  });
  EXPECT_EQ(walked, tree);
  EXPECT_EQ(walk.queries(), 4u);  // one per level: TOP, X and Y, S, the leaves R1 and R2
}

TEST_P(Explosion, BomThatLoopsEndsWithAnError) {
  for (const char* p : {"A", "B", "C", "SELF"}) Part(p);
  Line("A", "B");
  Line("B", "C");
  Line("C", "A");  // written past the nesting check
  Line("SELF", "SELF");
  auto o = Make("Brisel.CSPREADBOM");
  struct Case {
    const char* assembly;
    const char* text;
  } cases[] = {
      {"A", "Nested Error! The bill of material loops: A > B > C > A"},
      {"B", "Nested Error! The bill of material loops: B > C > A > B"},
      {"SELF", "Nested Error! The bill of material loops: SELF > SELF"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.assembly);
    Variant rs("unchanged");
    EXPECT_EQ(Fetch(o, c.assembly, rs), 0);
    EXPECT_EQ(rs.ToString(), "unchanged");
    EXPECT_EQ(Err(o), 10000015);
    EXPECT_EQ(Desc(o), c.text);
  }
  // The error is cleared by the next call.
  Variant rs;
  Part("LEAF");
  EXPECT_EQ(Fetch(o, "LEAF", rs), 1);
  EXPECT_EQ(Err(o), 0);
}

TEST_P(Explosion, DatabaseErrorAtLevelThreeLeavesTheRecordset) {
  for (const char* p : {"A", "B", "C", "D"}) Part(p);
  Line("A", "B");
  Line("B", "C");
  Line("C", "D");
  // The second row appended is C at level 2; the query of its lines, the
  // lines of level 3, then finds no table.
  int rows = 0;
  SetYieldHook([&] {
    if (++rows == 2) Sql("Drop Table ASSMBOM");
  });
  auto o = Make("Brisel.CSPREADBOM");
  Variant rs("unchanged");
  EXPECT_EQ(Fetch(o, "A", rs), 0);
  EXPECT_EQ(rs.ToString(), "unchanged");
  EXPECT_NE(Err(o), 0);
  EXPECT_FALSE(Desc(o).empty());
}

INSTANTIATE_TEST_SUITE_P(Db, Explosion, test::Backends(), test::BackendName);

}  // namespace
}  // namespace lists_test
