// The imports of CParts: one list of a source part merged into an existing
// part, for a user with the part master's update right, stamped with the
// object's user, and all or nothing.
#include <functional>

#include "parts_db.h"

namespace parts_test {
namespace {

// Runs the four import calls of Brisel.CParts on a target T and a source S whose lists overlap,
// then compares the tables with what was there before. SetUp writes the BOM, route and note rows
// without ADDBY or EDITBY, so NULL in those columns marks a row that T already had and u3 one that
// the import wrote. The calls of a test go through Run mostly on the one object parts_, whose
// error lives on from call to call. The failure cases change the data, import, undo the change and
// then compare with a snapshot, so an undo has to restore the rows that the snapshot holds.
class Import : public PartsDb {
 protected:
  void SetUp() override {
    PartsDb::SetUp();
    for (const char* p : {"T", "S", "C", "D"}) Part(p);
    // The shared component C has 7 in T and 1 in S, so a merge that overwrote T's line would show;
    // D is the one line that T lacks.
    Line("T", "C", 7);
    Line("S", "C", 1);
    Line("S", "D", 3);
    for (int sn : {10, 20})
      Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM, UQTY, UPRICEP) Values ('T', " + std::to_string(sn) +
          ", 'T" + std::to_string(sn) + "', 'own', 1, 1)");
    for (int sn : {10, 20, 30})
      Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM, UQTY, UPRICEP) Values ('S', " + std::to_string(sn) +
          ", 'S" + std::to_string(sn) + "', 'src', 2, 5)");
    for (const char* t : {"PARTSNOTE", "PARTQCNOTE"}) {
      Sql(std::string("Insert Into ") + t + " (PARTNO, SN, NOTES) Values ('T', 1, 'mine')");
      Sql(std::string("Insert Into ") + t + " (PARTNO, SN, NOTES) Values ('S', 1, 'theirs')");
      Sql(std::string("Insert Into ") + t + " (PARTNO, SN, NOTES) Values ('S', 2, 'new')");
    }
    // u3 may only update parts.
    Grant("H3", "ENG001PARTP", "00100000");
    parts_ = Make("Brisel.CParts", "u3");
  }
  bool Run(const char* op, const std::string& to, const std::string& from) {
    Args a{Variant(to), Variant(from)};
    return parts_->Call(op, a).ToBool();
  }
  ObjectPtr parts_;
};

TEST_P(Import, MergesWhatTheTargetLacks) {
  // Lines are matched by component: C keeps T's quantity 7, while D arrives with S's quantity 3
  // and the stamp u3.
  EXPECT_TRUE(Run("ImportBOM", "T", "S"));
  EXPECT_EQ(Rows("Select PARTNO, ENGQTY, ADDBY From ASSMBOM Where ASSMNO='T' Order By PARTNO"),
            "C|7|NULL\n"
            "D|3|u3\n");
  EXPECT_TRUE(Run("ImportPRoute", "T", "S"));
  EXPECT_EQ(Rows("Select SN, ROUTENM, UQTY, ADDBY From PROUTES Where PARTNO='T' Order By SN"),
            "10|own|1|NULL\n"
            "20|own|1|NULL\n"
            "30|src|2|u3\n");
  // The copied step does not keep the source's number S30: it draws a new one from the series in
  // TABLEKEY, which starts with RT.
  const std::string route = Scalar("Select ROUTENO From PROUTES Where PARTNO='T' And SN=30").ToString();
  EXPECT_EQ(route.substr(0, 2), "RT");
  for (const char* op : {"ImportPartNote", "ImportPartQCStandard"}) {
    EXPECT_TRUE(Run(op, "T", "S")) << op;
    const char* table = std::string(op) == "ImportPartNote" ? "PARTSNOTE" : "PARTQCNOTE";
    EXPECT_EQ(Rows(std::string("Select SN, NOTES, EDITBY From ") + table + " Where PARTNO='T' Order By SN"),
              "1|mine|NULL\n2|new|u3\n")
        << op;
  }
  EXPECT_EQ(Err(parts_), 0);
}

TEST_P(Import, NeedsThePartUpdateRight) {
  auto nobody = Make("Brisel.CParts", "u2");  // no rights row at all
  for (const char* op : {"ImportBOM", "ImportPRoute", "ImportPartNote", "ImportPartQCStandard"}) {
    Args a{Variant("T"), Variant("S")};
    EXPECT_FALSE(nobody->Call(op, a).ToBool()) << op;
    EXPECT_EQ(Err(nobody), 10000016) << op;
  }
  // T still has just its SetUp rows: one BOM line, two steps and one note.
  EXPECT_EQ(Count("ASSMBOM", "ASSMNO='T'"), 1);
  EXPECT_EQ(Count("PROUTES", "PARTNO='T'"), 2);
  EXPECT_EQ(Count("PARTSNOTE", "PARTNO='T'"), 1);
}

TEST_P(Import, NothingToImport) {
  // A failed call leaves an error that the successful imports keep.
  Line("S", "T");  // makes the BOM import nest
  // T lacks both D and T here, and the line T -> T would make it contain itself.
  EXPECT_FALSE(Run("ImportBOM", "T", "S"));
  EXPECT_EQ(Err(parts_), 10000015);
  struct Case {
    const char* op;
    const char* to;
    const char* from;
  } cases[] = {
      {"ImportBOM", "S", "S"},       {"ImportPRoute", "S", "S"},    {"ImportPartNote", "S", "S"},
      {"ImportPartQCStandard", "S", "S"},  // each row excluded by its own test
      {"ImportBOM", "T", "NONE"},    {"ImportPRoute", "T", "NONE"}, {"ImportPartNote", "T", "NONE"},
      {"ImportPartQCStandard", "T", "NONE"},
  };
  const std::string before = Rows("Select ASSMNO, PARTNO From ASSMBOM Order By ASSMNO, PARTNO") +
                             Rows("Select PARTNO, SN From PROUTES Order By PARTNO, SN");
  for (const auto& c : cases) {
    // Having nothing to add counts as success, yet the old 10000015 is still there afterwards, so
    // a caller has to judge an import by its return value and not by the error number.
    EXPECT_TRUE(Run(c.op, c.to, c.from)) << c.op << " " << c.to << "<-" << c.from;
    EXPECT_EQ(Err(parts_), 10000015) << c.op;
  }
  EXPECT_EQ(Rows("Select ASSMNO, PARTNO From ASSMBOM Order By ASSMNO, PARTNO") +
                Rows("Select PARTNO, SN From PROUTES Order By PARTNO, SN"),
            before);
  // A target that no part has receives the rows all the same.
  EXPECT_TRUE(Run("ImportPartNote", "GHOST", "S"));
  EXPECT_EQ(Count("PARTSNOTE", "PARTNO='GHOST'"), 2);
}

TEST_P(Import, ARowThatCannotBeImportedFailsTheWholeImport) {
  // The source has two lines that the target lacks, D and E; E contains T.
  Part("E");
  Line("S", "E");
  Line("E", "T");
  // D alone could be imported, so the snapshot also catches a D line left behind by an import that
  // failed at E.
  const std::string before = Rows("Select ASSMNO, PARTNO From ASSMBOM Order By ASSMNO, PARTNO") +
                             Rows("Select PARTNO, SN, ROUTENO From PROUTES Order By PARTNO, SN");
  struct Case {
    const char* name;
    const char* op;
    std::function<void()> set_up, undo;
    float err;
  } cases[] = {
      {"nesting line", "ImportBOM", [] {}, [] {}, 10000015},
      {"failed check", "ImportBOM",
       [&] {
         Sql("Delete From ASSMBOM Where ASSMNO='E'");
         // E needs some line for the check to read, as the hook runs per line read; X closes no
         // loop, so the error must come from the hook and not from nesting.
         Line("E", "X");
         SetYieldHook([] { throw RuntimeError(data::kDbOther, "the lines cannot be read"); });
       },
       [&] {
         // The hook is set last and cleared first, so that only the import runs under it.
         SetYieldHook(nullptr);
         Sql("Delete From ASSMBOM Where ASSMNO='E'");
         Line("E", "T");
       },
       static_cast<float>(data::kDbOther)},
      {"no key series", "ImportPRoute", [&] { Sql("Update TABLEKEY Set FIELDNM='GONE'"); },
       [&] { Sql("Update TABLEKEY Set FIELDNM='ROUTENO'"); }, 10000006},
      {"Null quantity", "ImportPRoute", [&] { Sql("Update PROUTES Set UPRICEP=Null Where PARTNO='S' And SN=30"); },
       [&] { Sql("Update PROUTES Set UPRICEP=5 Where PARTNO='S' And SN=30"); }, kErrInvalidNull},
  };
  const std::string keys_before = Rows("Select KEYID, MYEAR, MMONTH From TABLEKEY Where TABLENM='PROUTES'");
  for (const auto& c : cases) {
    c.set_up();
    EXPECT_FALSE(Run(c.op, "T", "S")) << c.name;
    EXPECT_EQ(Err(parts_), c.err) << c.name << ": " << Desc(parts_);
    // The undo comes before the comparison because the snapshot includes the line E -> T, which
    // one of the cases removes.
    c.undo();
    EXPECT_EQ(Rows("Select ASSMNO, PARTNO From ASSMBOM Order By ASSMNO, PARTNO") +
                  Rows("Select PARTNO, SN, ROUTENO From PROUTES Order By PARTNO, SN"),
              before)
        << c.name;
  }
  // This text is left by the last case of the table, so the Null quantity case has to stay last.
  EXPECT_EQ(Desc(parts_), "Invalid use of Null in column UPRICEP");
  // The step that could not be written drew no route number.
  EXPECT_EQ(Rows("Select KEYID, MYEAR, MMONTH From TABLEKEY Where TABLENM='PROUTES'"), keys_before);
}

INSTANTIATE_TEST_SUITE_P(Db, Import, test::Backends(), test::BackendName);

}  // namespace
}  // namespace parts_test
