// The nesting check: CASSMBOM.Insert refusing lines that would make an
// assembly contain itself, and ValidNested on the caller's connection,
// including databases whose lines already loop and checks that fail.
#include "parts_db.h"

namespace parts_test {
namespace {

class Nesting : public PartsDb {
 protected:
  float InsertLine(const ObjectPtr& bom, const std::string& assm, const std::string& comp) {
    Args a{Variant(assm), Variant(comp), Variant(Names({"ASSMNO", "PARTNO", "ENGQTY"})),
           Variant(Values({Variant(assm), Variant(comp), Variant(2.0)}))};
    return bom->Call("Insert", a).ToSingle();
  }
  float Valid(const ObjectPtr& bom, const std::string& assm, const std::string& comp) {
    Args a{Variant(assm), Variant(comp), Variant(cn_)};
    return bom->Call("ValidNested", a).ToSingle();
  }
};

TEST_P(Nesting, InsertRefusesLoops) {
  for (const char* p : {"A", "B", "C", "D", "E"}) Part(p);
  Line("A", "B");
  Line("B", "C");
  Line("A", "D");  // a diamond: A contains C through B and through D
  Line("D", "C");
  auto bom = Make("Brisel.CASSMBOM");
  struct Case {
    const char* assm;
    const char* comp;
    float result, err;
  } cases[] = {
      {"A", "A", 0, 10000015},  // self
      {"B", "A", 0, 10000015},  // direct
      {"C", "A", 0, 10000015},  // indirect, two levels
      {"C", "B", 0, 10000015},
      {"A", "C", 100, 0},       // a second path, no loop
      {"E", "A", 100, 0},       // a new top
      {"A", "B", 0, 10000004},  // the line exists: found before the check
      {"X", "A", 0, 10000003},  // a missing assembly, before the component
      {"A", "X", 0, 10000003},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InsertLine(bom, c.assm, c.comp), c.result) << c.assm << "->" << c.comp;
    EXPECT_EQ(Err(bom), c.err) << c.assm << "->" << c.comp;
  }
  EXPECT_EQ(Desc(bom), "Record not found!");
  EXPECT_EQ(Count("ASSMBOM"), 6);
  EXPECT_EQ(Scalar("Select ENGQTY From ASSMBOM Where ASSMNO='E' And PARTNO='A'").ToDouble(), 2.0);
  InsertLine(bom, "C", "A");
  EXPECT_EQ(Desc(bom), "Nested Error!");
}

TEST_P(Nesting, ValidNestedOnLoopFreeLines) {
  // A three-level tree under T, with a level wider than one query takes.
  Part("T");
  for (int i = 0; i < 600; ++i) Line("T", "M" + std::to_string(i));
  Line("M599", "L1");
  Line("L1", "LEAF");
  auto bom = Make("Brisel.CASSMBOM");
  struct Case {
    const char* assm;
    const char* comp;
    float result;
  } cases[] = {
      {"LEAF", "T", 1}, {"L1", "T", 1}, {"M0", "T", 1}, {"T", "LEAF", 0}, {"NEW", "T", 0}, {"M0", "M599", 0},
      {"Q", "Q", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Valid(bom, c.assm, c.comp), c.result) << c.assm << "->" << c.comp;
  EXPECT_EQ(Err(bom), 0);
}

TEST_P(Nesting, LinesMatchAsTheDatabaseComparesText) {
  // The lines below K2 were written with another case of its number; the
  // database finds them all the same.
  Line("C", "k1");
  Line("C", "k2");
  Line("K2", "A");
  auto bom = Make("Brisel.CASSMBOM");
  EXPECT_EQ(Valid(bom, "A", "C"), 1);
  // Beyond ASCII the check follows whatever the database matches.
  Line("N", "\xc3\xa9" "1");  // é1
  Line("N", "\xc3\xa9" "2");  // é2
  Line("\xc3\x89" "2", "A");  // É2
  const bool db_folds = Count("ASSMBOM", "ASSMNO='\xc3\xa9" "2'") == 1;
  EXPECT_EQ(Valid(bom, "A", "N"), db_folds ? 1 : 0);
}

TEST_P(Nesting, LinesThatAlreadyLoopEndTheCheck) {
  // X and Y contain each other (written outside the checks); Z uses X.
  Line("X", "Y");
  Line("Y", "X");
  Line("Z", "X");
  Line("S", "S2");
  auto bom = Make("Brisel.CASSMBOM");
  struct Case {
    const char* assm;
    const char* comp;
    float result;
  } cases[] = {
      {"A", "X", 1},   // a loop below the component is nesting
      {"A", "Z", 1},
      {"X", "Y", 1},   // the assembly itself lies below
      {"Y", "S", 0},   // the loop is elsewhere
      {"A", "S", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Valid(bom, c.assm, c.comp), c.result) << c.assm << "->" << c.comp;
  EXPECT_EQ(Err(bom), 0);
  // A part that contains itself directly.
  Line("W", "W");
  EXPECT_EQ(Valid(bom, "A", "W"), 1);
  // Insert reports such a loop as nesting.
  for (const char* p : {"A", "X"}) Part(p);
  Args a{Variant("A"), Variant("X"), Variant(Names({"ASSMNO", "PARTNO"})), Variant(Values({Variant("A"), Variant("X")}))};
  EXPECT_EQ(bom->Call("Insert", a).ToSingle(), 0);
  EXPECT_EQ(Err(bom), 10000015);
  // A line that exists is reported as existing before any check, also when
  // it nests.
  for (const char* p : {"W", "Y"}) Part(p);
  for (auto [assm, comp] : {std::pair{"W", "W"}, std::pair{"X", "Y"}}) {
    Args dup{Variant(assm), Variant(comp), Variant(Names({"ASSMNO", "PARTNO"})),
             Variant(Values({Variant(assm), Variant(comp)}))};
    EXPECT_EQ(bom->Call("Insert", dup).ToSingle(), 0) << assm << "->" << comp;
    EXPECT_EQ(Err(bom), 10000004) << assm << "->" << comp;
  }
}

TEST_P(Nesting, AFailedCheckIsReportedAsItsError) {
  auto bom = Make("Brisel.CASSMBOM");
  // On a closed connection: 1, with the connection's error.
  auto closed = std::make_shared<data::Connection>();
  Args a{Variant("A"), Variant("B"), Variant(closed)};
  EXPECT_EQ(bom->Call("ValidNested", a).ToSingle(), 1);
  EXPECT_EQ(Err(bom), kAdoNoConnection);
  // Not a connection at all.
  Args b{Variant("A"), Variant("B"), Variant("text")};
  EXPECT_EQ(bom->Call("ValidNested", b).ToSingle(), 1);
  EXPECT_EQ(Err(bom), kErrObjectRequired);
  // The caller's connection stays open and usable.
  EXPECT_EQ(Valid(bom, "A", "B"), 0);
  EXPECT_EQ(cn_->State(), data::adStateOpen);

  // Insert whose check fails on the database reports that failure, not
  // "Nested Error!": the lines go away while the check walks them.
  Part("A");
  Part("B");
  Line("B", "C");
  Line("C", "D");
  bool dropped = false;
  SetYieldHook([&] {
    if (!dropped) Sql("Drop Table ASSMBOM");
    dropped = true;
  });
  Args c{Variant("A"), Variant("B"), Variant(Names({"ASSMNO", "PARTNO"})), Variant(Values({Variant("A"), Variant("B")}))};
  EXPECT_EQ(bom->Call("Insert", c).ToSingle(), 0);
  EXPECT_NE(Err(bom), 0);
  EXPECT_NE(Err(bom), 10000015);
  EXPECT_GT(vb::InStr(Desc(bom), "assmbom", 1, true), 0u) << Desc(bom);
}

TEST_P(Nesting, TheMessageLoopRunsOncePerLineRead) {
  Line("A", "B");
  Line("B", "C");
  Line("B", "D");
  Line("D", "E");
  int yields = 0;
  SetYieldHook([&] { ++yields; });
  auto bom = Make("Brisel.CASSMBOM");
  EXPECT_EQ(Valid(bom, "Z", "A"), 0);
  EXPECT_EQ(yields, 4);
}

INSTANTIATE_TEST_SUITE_P(Db, Nesting, test::Backends(), test::BackendName);

}  // namespace
}  // namespace parts_test
