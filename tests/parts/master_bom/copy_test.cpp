// CParts.Insert: a new part alone, and a new part with the copy of another
// part's BOM lines, routing, notes and QC standards in one transaction that
// leaves nothing behind when any row cannot be copied.
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "parts_db.h"

namespace parts_test {
namespace {

constexpr float kAnyError = -1;

class Copy : public PartsDb {
 protected:
  void SetUp() override {
    PartsDb::SetUp();
    for (const char* p : {"S", "C1", "C2"}) Part(p);
    Sql("Insert Into ASSMBOM (ASSMNO, PARTNO, RPLSTATUS, ENGQTY, WSRATE, ENGUNIT, CHOICE, URATE, NOTES, ADDBY) "
        "Values ('S', 'C1', '*', 2.5, 0.1, 'KG', 'A', 4, 'it''s', 'old')");
    Sql("Insert Into ASSMBOM (ASSMNO, PARTNO, ENGQTY, WSRATE, URATE) Values ('S', 'C2', 1, 0, 1)");
    Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM, UQTY, UPRICEP, FOUTLAY, NOTES) "
        "Values ('S', 10, 'OLD1', 'cut', 1, 0.5, 1.25, 'n')");
    Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM, UQTY, UPRICEP) Values ('S', 20, 'OLD2', 'weld', 2, 3)");
    Sql("Insert Into PARTSNOTE (PARTNO, SN, NOTES) Values ('S', 1, 'note')");
    Sql("Insert Into PARTQCNOTE (PARTNO, SN, NOTES) Values ('S', 5, 'qc')");
  }

  float InsertPart(const ObjectPtr& parts, const std::string& no, const Variant& copy_from,
                   const char* adder_name = "ADDBY") {
    Args a{Variant(no), Variant("any type"), Variant(Names({"PARTNO", "PARTNM", adder_name})),
           Variant(Values({Variant(no), Variant("new part"), Variant("clerk")}))};
    if (!copy_from.IsMissing()) a.values.push_back(copy_from);
    return parts->Call("Insert", a).ToSingle();
  }
  // Every row that a copy into N writes.
  int RowsOfN() {
    return Count("PARTS", "PARTNO='N'") + Count("ASSMBOM", "ASSMNO='N'") + Count("PROUTES", "PARTNO='N'") +
           Count("PARTSNOTE", "PARTNO='N'") + Count("PARTQCNOTE", "PARTNO='N'");
  }
};

TEST_P(Copy, CopiesEveryListOfTheSourcePart) {
  auto parts = Make("Brisel.CParts");
  EXPECT_EQ(InsertPart(parts, "N", Variant("S"), "AddBy"), 100);
  EXPECT_EQ(Err(parts), 0) << Desc(parts);
  EXPECT_EQ(Rows("Select PARTNO, PARTNM, ADDBY From PARTS Where PARTNO='N'"), "N|new part|clerk\n");
  EXPECT_EQ(Rows("Select PARTNO, RPLSTATUS, ENGQTY, WSRATE, ENGUNIT, CHOICE, URATE, NOTES, ADDBY, EDITBY "
                 "From ASSMBOM Where ASSMNO='N' Order By PARTNO"),
            "C1|*|2.5|0.1|KG|A|4|it's|clerk|clerk\n"
            "C2||1|0|||1||clerk|clerk\n");
  EXPECT_EQ(Count("ASSMBOM", "ASSMNO='N' And ADDDT Is Not Null And EDITDT Is Not Null"), 2);
  // Each step keeps its place and gets a route number of its own.
  EXPECT_EQ(Rows("Select SN, ROUTENM, UQTY, UPRICEP, FOUTLAY, NOTES, ADDBY From PROUTES Where PARTNO='N' Order By SN"),
            "10|cut|1|0.5|1.25|n|clerk\n"
            "20|weld|2|3|0||clerk\n");
  const std::string r1 = Scalar("Select ROUTENO From PROUTES Where PARTNO='N' And SN=10").ToString();
  const std::string r2 = Scalar("Select ROUTENO From PROUTES Where PARTNO='N' And SN=20").ToString();
  const Date today = vb::Today();
  char period[8];
  std::snprintf(period, sizeof period, "%04d%02d", vb::Year(today), vb::Month(today));
  EXPECT_EQ(r1.substr(0, 8), std::string("RT") + period);
  EXPECT_NE(r1, r2);
  EXPECT_EQ(r1.size(), 12u);
  EXPECT_EQ(Rows("Select SN, NOTES, ADDBY From PARTSNOTE Where PARTNO='N'"), "1|note|clerk\n");
  EXPECT_EQ(Rows("Select SN, NOTES, ADDBY From PARTQCNOTE Where PARTNO='N'"), "5|qc|clerk\n");
  // Neither replacement parts nor cross-references are copied, and the
  // source keeps its rows.
  EXPECT_EQ(Count("ASSMBOM", "ASSMNO='S'"), 2);
  EXPECT_EQ(Count("PROUTES", "PARTNO='S'"), 2);
}

TEST_P(Copy, WithoutACopyOrWithNothingToCopy) {
  auto parts = Make("Brisel.CParts");
  struct Case {
    const char* no;
    Variant copy_from;
    float result, err;
    int bom_lines;
  } cases[] = {
      {"N1", Variant::Missing(), 100, 0, 0},
      {"N2", Variant(""), 100, 0, 0},
      {"N3", Variant("NO SUCH PART"), 100, 0, 0},
      {"N4", Variant("C1"), 100, 0, 0},  // a part without lists
      {"S", Variant("S"), 0, 10000004, 2},
      {"C1", Variant::Missing(), 0, 10000004, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InsertPart(parts, c.no, c.copy_from), c.result) << c.no;
    EXPECT_EQ(Err(parts), c.err) << c.no;
    EXPECT_EQ(Count("PARTS", std::string("PARTNO='") + c.no + "'"), 1) << c.no;
    EXPECT_EQ(Count("ASSMBOM", std::string("ASSMNO='") + c.no + "'"), c.bom_lines) << c.no;
  }
  // A part number that is another part's UPC is free.
  Sql("Update PARTS Set UPC='U1' Where PARTNO='C2'");
  EXPECT_EQ(InsertPart(parts, "U1", Variant::Missing()), 100);
  // The collections are not counted here: the statement builder refuses a
  // name the table lacks, or a name without a value, and nothing is copied.
  struct Bad {
    std::vector<const char*> names;
    std::vector<Variant> values;
  } bad[] = {
      {{"PARTNO", "NOSUCHCOL"}, {Variant("N"), Variant(1)}},
      {{"PARTNO", "PARTNM"}, {Variant("N")}},
  };
  for (const auto& b : bad) {
    auto names = Collection::New();
    for (const char* n : b.names) names->Add(Variant(n));
    auto values = Collection::New();
    for (const Variant& v : b.values) values->Add(v);
    Args a{Variant("N"), Variant(""), Variant(names), Variant(values), Variant("S")};
    EXPECT_EQ(parts->Call("Insert", a).ToSingle(), 0) << b.names.back();
    EXPECT_NE(Err(parts), 0) << b.names.back();
    EXPECT_EQ(RowsOfN(), 0) << b.names.back();
  }
  // Without the insert right nothing is written.
  auto other = Make("Brisel.CParts", "u2");
  EXPECT_EQ(InsertPart(other, "N9", Variant("S")), 0);
  EXPECT_EQ(Err(other), 10000016);
  EXPECT_EQ(Count("PARTS", "PARTNO='N9'"), 0);
}

TEST_P(Copy, ARowThatCannotBeCopiedLeavesNothingBehind) {
  auto parts = Make("Brisel.CParts");
  const Date today = vb::Today();
  const std::string this_period =
      " MYEAR=" + std::to_string(vb::Year(today)) + ", MMONTH=" + std::to_string(vb::Month(today));
  struct Case {
    const char* name;
    std::function<void()> set_up, undo;
    float err;
    int rows_left = 0;
  } cases[] = {
      // C1's own BOM still names N, left from an earlier part of that number.
      {"nesting line", [&] { Line("C1", "N"); }, [&] { Sql("Delete From ASSMBOM Where ASSMNO='C1'"); }, 10000015},
      {"loop below a component",
       [&] {
         Line("C2", "Q");
         Line("Q", "C2");
       },
       [&] { Sql("Delete From ASSMBOM Where ASSMNO In ('C2', 'Q')"); }, 10000015},
      {"Null quantity", [&] { Sql("Update ASSMBOM Set ENGQTY=Null Where PARTNO='C2'"); },
       [&] { Sql("Update ASSMBOM Set ENGQTY=1 Where PARTNO='C2'"); }, kErrInvalidNull},
      {"Null step quantity", [&] { Sql("Update PROUTES Set UQTY=Null Where SN=20"); },
       [&] { Sql("Update PROUTES Set UQTY=2 Where SN=20"); }, kErrInvalidNull},
      {"no key series", [&] { Sql("Update TABLEKEY Set TABLENM='GONE' Where TABLENM='PROUTES'"); },
       [&] { Sql("Update TABLEKEY Set TABLENM='PROUTES' Where TABLENM='GONE'"); }, 10000006},
      // The first step takes the last serial of the period, the second finds
      // none (the key numbering's own error: any number but 0).
      {"second key", [&] { Sql("Update TABLEKEY Set KEYID=9999," + this_period + " Where TABLENM='PROUTES'"); },
       [&] { Sql("Update TABLEKEY Set KEYID=1, MYEAR=0, MMONTH=0 Where TABLENM='PROUTES'"); }, kAnyError},
      // A note of N left behind by other means: the copied note's key is taken.
      {"database error", [&] { Sql("Insert Into PARTSNOTE (PARTNO, SN, NOTES) Values ('N', 1, 'left')"); },
       [&] { Sql("Delete From PARTSNOTE Where PARTNO='N'"); }, static_cast<float>(data::kDbConstraint), 1},
  };
  for (const auto& c : cases) {
    c.set_up();
    EXPECT_EQ(InsertPart(parts, "N", Variant("S")), 0) << c.name;
    if (c.err == kAnyError) EXPECT_NE(Err(parts), 0) << c.name;
    else EXPECT_EQ(Err(parts), c.err) << c.name << ": " << Desc(parts);
    EXPECT_FALSE(Desc(parts).empty()) << c.name;
    EXPECT_EQ(RowsOfN(), c.rows_left) << c.name;
    c.undo();
  }
  EXPECT_EQ(InsertPart(parts, "N", Variant("S")), 100) << Desc(parts);
  EXPECT_EQ(RowsOfN(), 1 + 2 + 2 + 1 + 1);
}

TEST_P(Copy, TheAdderComesFromTheCollectionsAndTheStampsFromTheDatabaseKind) {
  auto parts = Make("Brisel.CParts");
  // No ADDBY among the names: the copied rows carry the empty text.
  Args a{Variant("N"), Variant(""), Variant(Names({"PARTNO"})), Variant(Values({Variant("N")})), Variant("S")};
  EXPECT_EQ(parts->Call("Insert", a).ToSingle(), 100);
  EXPECT_EQ(Scalar("Select ADDBY From ASSMBOM Where ASSMNO='N' And PARTNO='C1'").ToString(), "");
  EXPECT_EQ(Scalar("Select EDITBY From PROUTES Where PARTNO='N' And SN=10").ToString(), "");
  // Both date forms reach the database as the current date and time.
  auto access = Make("Brisel.CParts");
  access->Let("SystemDatabase", Variant("MSACCESS"));
  EXPECT_EQ(InsertPart(access, "M", Variant("S")), 100) << Desc(access);
  for (const char* no : {"N", "M"}) {
    const Variant added = Scalar(std::string("Select ADDDT From PARTSNOTE Where PARTNO='") + no + "'");
    ASSERT_FALSE(added.IsNull()) << no;
    const double age_days = vb::Now().serial - added.ToDate().serial;
    EXPECT_LT(std::abs(age_days), 1.0 / 24) << no;
  }
}

TEST_P(Copy, PartNumbersWithQuotes) {
  // Every statement of the copy, the imports, the nesting check and Delete
  // takes such numbers as literals.
  for (const char* p : {"O'S", "O'T", "O'C"}) Part(p);
  Line("O'S", "O'C", 3);
  Line("O'C", "C1");
  Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM, UQTY, UPRICEP) Values ('O''S', 10, 'R', 'cut', 1, 1)");
  Sql("Insert Into PARTSNOTE (PARTNO, SN, NOTES) Values ('O''S', 1, 'it''s')");
  auto parts = Make("Brisel.CParts");
  EXPECT_EQ(InsertPart(parts, "O'N", Variant("O'S")), 100) << Desc(parts);
  EXPECT_EQ(Rows("Select ASSMNO, PARTNO, ENGQTY From ASSMBOM Where ASSMNO='O''N'"), "O'N|O'C|3\n");
  EXPECT_EQ(Count("PROUTES", "PARTNO='O''N'"), 1);
  EXPECT_EQ(Rows("Select NOTES From PARTSNOTE Where PARTNO='O''N'"), "it's\n");
  for (const char* op : {"ImportBOM", "ImportPRoute", "ImportPartNote"}) {
    Args a{Variant("O'T"), Variant("O'S")};
    EXPECT_TRUE(parts->Call(op, a).ToBool()) << op << ": " << Desc(parts);
  }
  EXPECT_EQ(Count("ASSMBOM", "ASSMNO='O''T'") + Count("PROUTES", "PARTNO='O''T'") +
                Count("PARTSNOTE", "PARTNO='O''T'"),
            3);
  // C1 -> O'N would close a loop through O'C.
  Args nested{Variant("C1"), Variant("O'N"), Variant(cn_)};
  EXPECT_EQ(Make("Brisel.CASSMBOM")->Call("ValidNested", nested).ToSingle(), 1);
  Args d{Variant("O'N"), Variant("")};
  EXPECT_EQ(parts->Call("Delete", d).ToSingle(), 100) << Desc(parts);
  EXPECT_EQ(RowsOfN() + Count("PARTS", "PARTNO='O''N'") + Count("ASSMBOM", "ASSMNO='O''N'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, Copy, test::Backends(), test::BackendName);

}  // namespace
}  // namespace parts_test
