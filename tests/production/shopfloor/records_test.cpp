// Production record header, workers and lines as a client drives them:
// rights per operation, Insert2's existence tests, Delete2's line count,
// and the worker key "NONE".
#include <gtest/gtest.h>

#include "shopfloor_db.h"

namespace shopfloor_test {
namespace {

// Checks the production record objects for header, workers and lines against the three tables they
// share, MRECPHD, MRECPMAN and MRECPDT. Rows are set up directly, one object is called, and then
// the result, the error number and the row counts are compared, since a call on one object can
// change the tables of the others. Some tests build on their own earlier steps: the Insert2 cases
// add up from one to the next, and Read2 reads a record that one of them made.
class Records : public ShopFloorDb {
 protected:
  // Record R1 of u1 with workers E1, E2 and `lines` output lines.
  void Record(int lines) {
    Header("R1");
    Worker("R1", "E1");
    Worker("R1", "E2");
    // The lines differ in their order alone, M1, M2 and so on, so the order key is what picks one
    // of them.
    for (int i = 1; i <= lines; ++i) Line("R1", "M" + std::to_string(i), "P1", "RT1");
  }
  // The keys stand in the order Delete2 takes them: record, worker, order, part, route. The worker
  // is fixed to E1, which Record creates.
  Args LineKeys(const char* rec, const char* mono) {
    return {Variant(rec), Variant("E1"), Variant(mono), Variant("P1"), Variant("RT1")};
  }
};

TEST_P(Records, RightsOfEachOperation) {
  Record(1);
  // The spaces around u3 are there to show that the owner is trimmed before it is compared.
  Header("R2", "2024-03-01", " u3 ");
  struct Case {
    const char* flags;
    const char* progid;
    const char* op;
    const char* rec;
    // A float holds whole numbers exactly up to 16777216, so error numbers such as 10000016
    // compare without rounding.
    float result, err;
  } cases[] = {
      // Owner only: the header's adder (trimmed) may update and delete,
      // workers and lines included; another user's record is refused.
      {"01000000", "Gantor.CMRecPHD", "Update", "R2", 100, 0},
      {"01000000", "Gantor.CMRecPHD", "Update", "R1", 0, 10000016},
      {"01000000", "Gantor.CMRecPMan", "Update", "R1", 0, 10000016},
      {"01000000", "Gantor.CMRecPMan", "Update", "R2", 100, 0},
      {"01000000", "Gantor.CMRecPDt", "Delete", "R1", 0, 10000016},
      {"01000000", "Gantor.CMRecPDt", "Delete", "R9", 100, 0},  // no header: allowed
      {"01000000", "Gantor.CMRecPHD", "Delete2", "R1", 0, 10000016},
      // Insert: a rights row without the insert flag copies 0 for the
      // header, 10000016 for workers and lines; no rights row copies 10000016.
      {"10100000", "Gantor.CMRecPHD", "Insert", "R5", 0, 0},
      {"10100000", "Gantor.CMRecPHD", "Insert2", "R5", 0, 0},
      {"10100000", "Gantor.CMRecPMan", "Insert", "R5", 0, 10000016},
      {"", "Gantor.CMRecPHD", "Insert", "R5", 0, 10000016},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + " " + c.progid + " " + c.op + " " + c.rec);
    // The previous case's rights row has to go first, or the case with empty flags would still
    // find one.
    Sql("Delete From POWERDT Where HDUSERID='H3'");
    if (*c.flags) Grant("H3", "HR021DPREC", c.flags);
    auto o = Make(c.progid, "u3");
    const std::string op = c.op;
    const bool man = std::string(c.progid) == "Gantor.CMRecPMan";
    const bool dt = std::string(c.progid) == "Gantor.CMRecPDt";
    // The argument list grows by object and operation. A worker Update becomes record, E1, names,
    // values; a line Delete becomes record, M1, P1, RT1; Insert2 has five keys and three pairs of
    // collections, eleven arguments in all.
    Args a{Variant(c.rec)};
    if (man) a.values.push_back(Variant("E1"));
    if (dt || op == "Delete2" || op == "Insert2") {
      if (op == "Delete2" || op == "Insert2") a.values.push_back(Variant("E1"));
      for (const char* k : {"M1", "P1", "RT1"}) a.values.push_back(Variant(k));
    }
    if (op == "Update" || op == "Insert") {
      a.values.push_back(Variant(Names({"EDITBY"})));
      a.values.push_back(Variant(Values({Variant("x")})));
    }
    if (op == "Insert2")
      for (int i = 0; i < 3; ++i) {
        // Each pair has one name and one value, so a refusal cannot come from collections of
        // unequal length.
        a.values.push_back(Variant(Names({"RECID"})));
        a.values.push_back(Variant(Values({Variant("R5")})));
      }
    EXPECT_EQ(Call(o, c.op, a), c.result);
    EXPECT_EQ(Err(o), c.err);
  }
  // The one line of R1 survives the refused deletes, and the delete of R9 had nothing to remove.
  EXPECT_EQ(Count("MRECPDT"), 1);
  EXPECT_EQ(Count("MRECPHD", "RECID='R5'"), 0);
}

TEST_P(Records, Insert2TestsHeaderWorkerAndLineFirst) {
  Record(1);
  auto o = Make("Gantor.CMRecPHD");
  // Builds fresh name and value collections on each call, so no two cases share one.
  auto pair = [](std::initializer_list<const char*> n, std::initializer_list<Variant> v) {
    return std::make_pair(Variant(Names(n)), Variant(Values(v)));
  };
  auto header = [&](const char* rec) { return pair({"RECID", "DEPTNO"}, {Variant(rec), Variant("D1")}); };
  auto worker = [&](const char* rec, const char* emp) {
    return pair({"RECID", "EMPLOYEEID"}, {Variant(rec), Variant(emp)});
  };
  auto line = [&](const char* rec, const char* mono) {
    return pair({"RECID", "MONO", "PARTNO", "ROUTENO", "QTY"},
                {Variant(rec), Variant(mono), Variant("P1"), Variant("RT1"), Variant(5)});
  };
  // An empty pair leaves that part out: Insert2 accepts it for header and worker, but an empty
  // line pair makes the whole call fail.
  auto none = [&] { return pair({}, {}); };
  // With no header or worker for R8, the "existing line" case can clash on the line alone.
  Line("R8", "M1", "P1", "RT1");  // a line whose record has no header or worker
  struct Case {
    const char* label;
    const char* rec;
    const char* emp;
    const char* mono;
    std::pair<Variant, Variant> h, w, l;
    float result, err;
    // The counts carry over, as the tables are not cleared between cases. The start is 1 header, 2
    // workers and 2 lines, the line of R8 included; adding M2 to R1 gives 1, 2, 3, and the new
    // record R2 gives 2, 3, 4. Moving a case changes the numbers of those after it.
    int headers, workers, lines;  // rows afterwards
  } cases[] = {
      {"existing header", "R1", "E9", "M9", header("R1"), worker("R1", "E9"), line("R1", "M9"), 0, 10000004, 1, 2, 2},
      {"existing worker", "R1", "E1", "M9", none(), worker("R1", "E1"), line("R1", "M9"), 0, 10000004, 1, 2, 2},
      {"existing line", "R8", "E1", "M1", header("R8"), worker("R8", "E1"), line("R8", "M1"), 0, 10000004, 1, 2, 2},
      {"line to an existing record", "R1", "E1", "M2", none(), none(), line("R1", "M2"), 100, 0, 1, 2, 3},
      {"a whole new record", "R2", "E1", "M1", header("R2"), worker("R2", "E1"), line("R2", "M1"), 100, 0, 2, 3, 4},
      {"no line columns: rolled back", "R3", "E1", "M1", header("R3"), worker("R3", "E1"), none(), 0, -1, 2, 3, 4},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    Args a{Variant(c.rec), Variant(c.emp), Variant(c.mono), Variant("P1"), Variant("RT1"),
           c.h.first, c.h.second, c.w.first, c.w.second, c.l.first, c.l.second};
    EXPECT_EQ(Call(o, "Insert2", a), c.result);
    // An expected error of -1 stands for any nonzero number.
    if (c.err >= 0) EXPECT_EQ(Err(o), c.err);
    else EXPECT_NE(Err(o), 0);
    // In the last case the counts stay at 2, 3, 4, which shows that the header and worker of R3
    // did not outlive the failed line.
    EXPECT_EQ(Count("MRECPHD"), c.headers);
    EXPECT_EQ(Count("MRECPMAN"), c.workers);
    EXPECT_EQ(Count("MRECPDT"), c.lines);
  }
  // Collections of one pair that do not match.
  Args bad{Variant("R4"), Variant("E1"), Variant("M1"), Variant("P1"), Variant("RT1"),
           Variant(Names({"RECID"})), Variant(Values({})), Variant(Names({})), Variant(Values({})),
           line("R4", "M1").first, line("R4", "M1").second};
  // The header pair has one name and no value, which is refused with 10000002.
  EXPECT_EQ(Call(o, "Insert2", bad), 0);
  EXPECT_EQ(Err(o), 10000002);

  // Read2 joins header, worker and line into new collections.
  Part("P1");
  auto names = Names({"OLD"});
  Args r2{Variant("R2"), Variant("E1"), Variant("M1"), Variant("P1"), Variant("RT1"), Variant(names),
          Variant(Values({Variant(1)}))};
  // R2 with worker E1 and line M1 exists because the fifth case above inserted it.
  EXPECT_EQ(Call(o, "Read2", r2), 100);
  auto got = AsCollection(r2.values[5]);
  // The ASSERT ends the test on a wrong count, before the items at positions 1 and 20 are asked
  // for; positions count from 1.
  ASSERT_EQ(got->Count(), 20);
  EXPECT_EQ(got->Item(Variant(1)).ToString(), "WORKDT");
  EXPECT_EQ(got->Item(Variant(20)).ToString(), "EDITDT");
  EXPECT_EQ(names->Count(), 1);
  Args miss{Variant("R2"), Variant("E7"), Variant("M1"), Variant("P1"), Variant("RT1"), Variant(names),
            Variant(Values({Variant(1)}))};
  // E7 is no worker of R2, so nothing is found although the header and the line exist.
  EXPECT_EQ(Call(o, "Read2", miss), 100);
  EXPECT_EQ(Err(o), 10000003);
}

TEST_P(Records, Delete2RemovesTheRecordWithItsLastLineOnly) {
  struct Case {
    const char* label;
    int lines;
    const char* key;  // order of the addressed line
    // Being the last line is not enough: the keys must also name it. With one line, M1 removes the
    // whole record, while M7 matches nothing and leaves 1 header, 2 workers and 1 line. With three
    // lines, M2 takes just itself. A record without lines goes whatever line is named.
    int headers, workers, lines_after;
  } cases[] = {
      {"no line", 0, "M1", 0, 0, 0},
      {"its one line", 1, "M1", 0, 0, 0},
      {"one of three lines", 3, "M2", 1, 2, 2},
      {"a mistyped line of a one-line record", 1, "M7", 1, 2, 1},
  };
  auto o = Make("Gantor.CMRecPHD");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* t : {"MRECPHD", "MRECPMAN", "MRECPDT"}) Sql(std::string("Delete From ") + t);
    Record(c.lines);
    // The spaces around R1 show that Delete2 trims the record key.
    Args a = LineKeys("  R1 ", c.key);
    // The call gives 100 even when the named line does not exist, so the result does not tell
    // whether something was deleted.
    EXPECT_EQ(Call(o, "Delete2", a), 100);
    EXPECT_EQ(Err(o), 0);
    EXPECT_EQ(Count("MRECPHD"), c.headers);
    EXPECT_EQ(Count("MRECPMAN"), c.workers);
    EXPECT_EQ(Count("MRECPDT"), c.lines_after);
  }
  // Delete takes the whole record, trimmed.
  for (const char* t : {"MRECPHD", "MRECPMAN", "MRECPDT"}) Sql(std::string("Delete From ") + t);
  Record(2);
  // R2 is there to show that the delete is limited to the record named; it has no worker, so the
  // worker count must fall to 0.
  Header("R2");
  Line("R2", "M1", "P1", "RT1");
  EXPECT_EQ(Do(o, "Delete", {Variant(" R1 ")}), 100);
  EXPECT_EQ(Count("MRECPHD"), 1);
  EXPECT_EQ(Count("MRECPMAN"), 0);
  EXPECT_EQ(Rows("Select RECID From MRECPDT"), "R2\n");
}

TEST_P(Records, WorkersAndLines) {
  Record(2);
  Part("P1");
  auto man = Make("Gantor.CMRecPMan");
  // "NONE" clears the record's workers and lines and keeps its header; the
  // word in another case is an employee key.
  EXPECT_EQ(Do(man, "Delete", {Variant("R1"), Variant("none")}), 100);
  // No employee is called "none", so the call succeeds and removes nobody.
  EXPECT_EQ(Count("MRECPMAN"), 2);
  EXPECT_EQ(Do(man, "Delete", {Variant("R1"), Variant("E1")}), 100);
  EXPECT_EQ(Count("MRECPMAN"), 1);
  // Removing a single worker leaves the record's lines alone.
  EXPECT_EQ(Count("MRECPDT"), 2);
  data::StatementRecorder rec;
  EXPECT_EQ(Do(man, "Delete", {Variant("R1"), Variant("NONE")}), 100);
  EXPECT_TRUE(std::find(rec.texts().begin(), rec.texts().end(), "Delete From MRECPDT   WHERE RECID='R1'") !=
              rec.texts().end());
  EXPECT_EQ(Count("MRECPMAN"), 0);
  EXPECT_EQ(Count("MRECPDT"), 0);
  EXPECT_EQ(Count("MRECPHD"), 1);

  auto dt = Make("Gantor.CMRecPDt");
  auto cols = Names({"RECID", "MONO", "PARTNO", "ROUTENO", "QTY"});
  auto vals = Values({Variant("R1"), Variant("M1"), Variant("PX"), Variant("RT1"), Variant(3)});
  // PX is left out of PARTS on purpose, for the read further down. The header of R1 is still there
  // after "NONE", so the line has a record to belong to.
  EXPECT_EQ(Do(dt, "Insert", {Variant("R1"), Variant("M1"), Variant("PX"), Variant("RT1"), Variant(cols),
                              Variant(vals)}),
            100);
  // The same keys a second time are refused as existing.
  EXPECT_EQ(Do(dt, "Insert", {Variant("R1"), Variant("M1"), Variant("PX"), Variant("RT1"), Variant(cols),
                              Variant(vals)}),
            0);
  EXPECT_EQ(Err(dt), 10000004);
  Args read{Variant("R1"), Variant("M1"), Variant("PX"), Variant("RT1"), Variant(Names({})), Variant(Values({}))};
  EXPECT_EQ(Call(dt, "Read", read), 100);
  auto got = AsCollection(read.values[5]);
  // The line is read even though its part is unknown; the part name in the last position is then
  // Null.
  EXPECT_TRUE(got->Item(Variant(got->Count())).IsNull());  // PARTNM of a part not in PARTS
  EXPECT_EQ(Do(dt, "Update", {Variant("R1"), Variant("M1"), Variant("PX"), Variant("RT1"),
                              Variant(Names({"QTY"})), Variant(Values({Variant(8)}))}),
            100);
  // No Where is needed: "NONE" cleared the table and one line was inserted since, so the 8 must be
  // its quantity, changed from 3.
  EXPECT_EQ(Scalar("Select QTY From MRECPDT").ToDouble(), 8);
}

INSTANTIATE_TEST_SUITE_P(Db, Records, test::Backends(), test::BackendName);

}  // namespace
}  // namespace shopfloor_test
