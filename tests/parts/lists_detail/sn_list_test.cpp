// The SN-ordered list's renumbering on real databases: the exact statements
// of each insert with shift, move and delete with close-up, in their order,
// and the lines they leave (each line carries its original SN in NOTES, so
// the tables show which line went where). Another part's lines stay put.
#include <gtest/gtest.h>

#include <sstream>

#include "contract/sn_list.h"
#include "erp/data/trace.h"
#include "lists_db.h"

namespace lists_test {
namespace {

// Picks the SnList call that a row of kCases makes. Inside the test body it stands beside
// contract::BusinessObject::Op, a different type that holds the connection, so the qualified and
// the plain name must not be mixed up.
enum class Op { Insert, Move, Delete };

// One row of the table: the starting lines, one operation, and both things it must produce, the
// statement texts and the final lines. Checking both matters, because a statement that matches no
// line shows up only in the texts, and a wrong effect shows up only in the lines.
struct Case {
  const char* name;
  std::string owner;
  std::vector<int> lines;
  Op op;
  // For an insert, a is the position to free, while the number stored comes from the text in
  // write. The two may differ: a=2 with SN 9 in the text moves 2 and 3 up to 3 and 4, then stores
  // 9 and leaves 2 empty.
  int a, b;           // Insert: at, -; Move: old, new; Delete: sn, -
  std::string write;  // the builder's INSERT, or UPDATE without its WHERE clause
  std::vector<std::string> statements;
  const char* after;  // "SN:NOTES ..." of the owner's lines, in SN order
  // Matters for a move down only. Without it the lines from the new SN up to just below the old
  // one shift; with it the old SN is renumbered too. For 3 to 1 that adds the update from 3 to 4,
  // which matches nothing because the moved line is already parked at 13, so both rows end with
  // the same lines.
  bool through_old = false;
};

const Case kCases[] = {
    {"InsertShiftsFromTheSnUpHighestFirst", "P1", {1, 2, 3}, Op::Insert, 2, 0,
     "Insert Into PROUTES (PARTNO,SN,NOTES) Values('P1',2,'new')",
     {"Select * From PROUTES where PARTNO='P1' And SN=2",
      "Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=2  ORDER BY PROUTES.SN DESC ",
      "UPDATE PROUTES SET SN=4 Where PARTNO='P1' AND SN=3", "UPDATE PROUTES SET SN=3 Where PARTNO='P1' AND SN=2",
      "Insert Into PROUTES (PARTNO,SN,NOTES) Values('P1',2,'new')"},
     "1:L1 2:new 3:L2 4:L3"},
    {"InsertAtTheEndShiftsNothing", "P1", {1, 2, 3}, Op::Insert, 4, 0,
     "Insert Into PROUTES (PARTNO,SN,NOTES) Values('P1',4,'new')",
     {"Select * From PROUTES where PARTNO='P1' And SN=4", "Insert Into PROUTES (PARTNO,SN,NOTES) Values('P1',4,'new')"},
     "1:L1 2:L2 3:L3 4:new"},
    {"InsertIntoAGapShiftsNothing", "P1", {1, 2, 4}, Op::Insert, 3, 0,
     "Insert Into PROUTES (PARTNO,SN,NOTES) Values('P1',3,'new')",
     {"Select * From PROUTES where PARTNO='P1' And SN=3", "Insert Into PROUTES (PARTNO,SN,NOTES) Values('P1',3,'new')"},
     "1:L1 2:L2 3:new 4:L4"},
    {"InsertTakesTheCollectionsSn", "P1", {1, 2, 3}, Op::Insert, 2, 0,
     "Insert Into PROUTES (PARTNO,SN,NOTES) Values('P1',9,'new')",
     {"Select * From PROUTES where PARTNO='P1' And SN=2",
      "Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=2  ORDER BY PROUTES.SN DESC ",
      "UPDATE PROUTES SET SN=4 Where PARTNO='P1' AND SN=3", "UPDATE PROUTES SET SN=3 Where PARTNO='P1' AND SN=2",
      "Insert Into PROUTES (PARTNO,SN,NOTES) Values('P1',9,'new')"},
     "1:L1 3:L2 4:L3 9:new"},
    {"MoveDownParksAndShiftsUp", "P1", {1, 2, 3}, Op::Move, 3, 1, "Update PROUTES Set SN=1,NOTES='moved' ",
     {"Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=1  ORDER BY PROUTES.SN DESC ",
      "UPDATE PROUTES SET SN=13 Where PARTNO='P1' And SN=3", "UPDATE PROUTES SET SN=3 Where PARTNO='P1' AND SN=2",
      "UPDATE PROUTES SET SN=2 Where PARTNO='P1' AND SN=1",
      "Update PROUTES Set SN=1,NOTES='moved'  Where PARTNO='P1' And SN=13"},
     "1:moved 2:L1 3:L2"},
    {"MoveDownThroughTheOldSn", "P1", {1, 2, 3}, Op::Move, 3, 1, "Update PROUTES Set SN=1,NOTES='moved' ",
     {"Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=1  ORDER BY PROUTES.SN DESC ",
      "UPDATE PROUTES SET SN=13 Where PARTNO='P1' And SN=3", "UPDATE PROUTES SET SN=4 Where PARTNO='P1' AND SN=3",
      "UPDATE PROUTES SET SN=3 Where PARTNO='P1' AND SN=2", "UPDATE PROUTES SET SN=2 Where PARTNO='P1' AND SN=1",
      "Update PROUTES Set SN=1,NOTES='moved'  Where PARTNO='P1' And SN=13"},
     "1:moved 2:L1 3:L2", true},
    {"MoveUpParksAndShiftsDown", "P1", {1, 2, 3}, Op::Move, 1, 3, "Update PROUTES Set SN=3,NOTES='moved' ",
     {"Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=1  ORDER BY PROUTES.SN ASC ",
      "UPDATE PROUTES SET SN=13 Where PARTNO='P1' And SN=1", "UPDATE PROUTES SET SN=0 Where PARTNO='P1' AND SN=1",
      "UPDATE PROUTES SET SN=1 Where PARTNO='P1' AND SN=2", "UPDATE PROUTES SET SN=2 Where PARTNO='P1' AND SN=3",
      "Update PROUTES Set SN=3,NOTES='moved'  Where PARTNO='P1' And SN=13"},
     "1:L2 2:L3 3:moved"},
    {"MoveUpPastTheEnd", "P1", {1, 2, 3}, Op::Move, 1, 5, "Update PROUTES Set SN=5,NOTES='moved' ",
     {"Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=1  ORDER BY PROUTES.SN ASC ",
      "UPDATE PROUTES SET SN=13 Where PARTNO='P1' And SN=1", "UPDATE PROUTES SET SN=0 Where PARTNO='P1' AND SN=1",
      "UPDATE PROUTES SET SN=1 Where PARTNO='P1' AND SN=2", "UPDATE PROUTES SET SN=2 Where PARTNO='P1' AND SN=3",
      "Update PROUTES Set SN=5,NOTES='moved'  Where PARTNO='P1' And SN=13"},
     "1:L2 2:L3 5:moved"},
    {"MoveUpWithinSkipsTheLinesAbove", "P1", {1, 2, 3, 4}, Op::Move, 2, 3, "Update PROUTES Set SN=3,NOTES='moved' ",
     {"Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=2  ORDER BY PROUTES.SN ASC ",
      "UPDATE PROUTES SET SN=14 Where PARTNO='P1' And SN=2", "UPDATE PROUTES SET SN=1 Where PARTNO='P1' AND SN=2",
      "UPDATE PROUTES SET SN=2 Where PARTNO='P1' AND SN=3",
      "Update PROUTES Set SN=3,NOTES='moved'  Where PARTNO='P1' And SN=14"},
     "1:L1 2:L3 3:moved 4:L4"},
    {"SameSnUpdatesInPlace", "P1", {1, 2, 3}, Op::Move, 2, 2, "Update PROUTES Set SN=2,NOTES='moved' ",
     {"Update PROUTES Set SN=2,NOTES='moved'  Where PARTNO='P1' And SN=2"}, "1:L1 2:moved 3:L3"},
    {"SnZeroUpdatesInPlace", "P1", {1, 2, 3}, Op::Move, 2, 0, "Update PROUTES Set SN=0,NOTES='moved' ",
     {"Update PROUTES Set SN=0,NOTES='moved'  Where PARTNO='P1' And SN=2"}, "0:moved 1:L1 3:L3"},
    {"MissingLineStillShiftsTheLinesBetween", "P1", {1, 2, 4}, Op::Move, 3, 1, "Update PROUTES Set SN=1,NOTES='moved' ",
     {"Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=1  ORDER BY PROUTES.SN DESC ",
      "UPDATE PROUTES SET SN=14 Where PARTNO='P1' And SN=3", "UPDATE PROUTES SET SN=3 Where PARTNO='P1' AND SN=2",
      "UPDATE PROUTES SET SN=2 Where PARTNO='P1' AND SN=1",
      "Update PROUTES Set SN=1,NOTES='moved'  Where PARTNO='P1' And SN=14"},
     "2:L1 3:L2 4:L4"},
    {"MoveWithNoLineInRangeWritesNothing", "P1", {1, 2}, Op::Move, 5, 7, "Update PROUTES Set SN=7,NOTES='moved' ",
     {"Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>=5  ORDER BY PROUTES.SN ASC "},
     "1:L1 2:L2"},
    {"DeleteClosesUpLowestFirst", "P1", {1, 2, 3, 4}, Op::Delete, 2, 0, "",
     {"Select * From PROUTES where PARTNO='P1' And SN=2", "Delete From PROUTES Where PARTNO='P1' AND PROUTES.SN=2",
      "Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='P1' AND PROUTES.SN>2  ORDER BY PROUTES.SN ASC ",
      "UPDATE PROUTES SET SN=2 Where PARTNO='P1' AND SN=3", "UPDATE PROUTES SET SN=3 Where PARTNO='P1' AND SN=4"},
     "1:L1 2:L3 3:L4"},
    {"DeleteOfAMissingLineChangesNothing", "P1", {1, 2, 3}, Op::Delete, 5, 0, "",
     {"Select * From PROUTES where PARTNO='P1' And SN=5"}, "1:L1 2:L2 3:L3"},
    {"OwnerWithAQuote", "O'NEIL", {1, 2}, Op::Delete, 1, 0, "",
     {"Select * From PROUTES where PARTNO='O''NEIL' And SN=1",
      "Delete From PROUTES Where PARTNO='O''NEIL' AND PROUTES.SN=1",
      "Select PROUTES.* FROM PROUTES Where PROUTES.PARTNO='O''NEIL' AND PROUTES.SN>1  ORDER BY PROUTES.SN ASC ",
      "UPDATE PROUTES SET SN=1 Where PARTNO='O''NEIL' AND SN=2"},
     "1:L2"},
};

// Adds writing and reading back of PROUTES lines to the database fixture, in the compact form that
// Case::after uses.
class SnListTest : public ListsDb {
 protected:
  // Adds to what the table holds and clears nothing, so a test that reuses an owner must delete
  // first. Quote doubles a quote in the owner, which lets O'NEIL pass as a literal.
  void Lines(const std::string& owner, const std::vector<int>& sns) {
    for (int sn : sns)
      Sql("Insert Into PROUTES (PARTNO, SN, NOTES) Values (" + vb::Quote(owner) + "," + std::to_string(sn) + ",'L" +
          std::to_string(sn) + "')");
  }
  // Rows gives one "SN|NOTES" text per line. Only the first bar of each becomes a colon and the
  // rows are joined by single blanks, so "1|L1" and "2|L2" become "1:L1 2:L2". An owner without
  // lines gives the empty text.
  std::string State(const std::string& owner) {
    std::string out;
    std::istringstream rows(Rows("Select SN, NOTES From PROUTES Where PARTNO=" + vb::Quote(owner) + " Order By SN"));
    for (std::string row; std::getline(rows, row);) {
      if (!out.empty()) out += ' ';
      out += row.replace(row.find('|'), 1, ":");
    }
    return out;
  }
};

TEST_P(SnListTest, StatementsAndLinesAfterEachOperation) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases share one table, so the lines of the case before, those of P2 included, have to go
    // first.
    Sql("Delete From PROUTES");
    Lines(c.owner, c.lines);
    // P2 holds the same numbers that the cases shift, so a statement that forgot the owner in its
    // WHERE clause would change these lines as well.
    Lines("P2", {1, 2, 3});
    contract::SnListDef def = contract::SnListDef::Standard("PROUTES", "PARTNO");
    def.move_down_through_old = c.through_old;
    contract::BusinessObject bo;
    bo.connection_string = cs_;
    // Created after the starting lines are written and before the list's connection is opened, so
    // that the comparison is about the operation alone.
    data::StatementRecorder seen;
    {
      contract::BusinessObject::Op op;
      bo.OpenIfClosed(op);
      contract::SnList list(def, bo, op);
      switch (c.op) {
        // A Select for the SN comes first. Only when it finds a line are the lines from there up
        // read and shifted; at a free number, such as 4 after 1 to 3 or a gap at 3, the INSERT
        // follows at once.
        case Op::Insert: list.InsertWithShift(c.owner, c.a, c.write); break;
        // A new SN equal to the old one, or 0, skips parking and shifting and runs just the
        // update. If no line has the old SN or a higher one, as for 5 to 7 in a list of two, the
        // operation stops after its Select.
        case Op::Move: list.UpdateWithMove(c.owner, c.a, c.b, c.write); break;
        // The delete also looks the line up first and ends there if it is missing. Otherwise the
        // lines above it each move down by one after the row is gone.
        case Op::Delete: list.DeleteWithCloseUp(c.owner, c.a, /*rollback=*/true); break;
      }
      // Closed before the lines are checked: a transaction left open would end with the
      // connection, so its changes could not pass for committed ones.
      op.cn->Close();
    }
    // The statements on the list's table, in their order.
    std::vector<std::string> on_table;
    // Statements that do not name PROUTES are left out of the comparison. The texts are collected
    // before State runs, since its own Select names the table too.
    for (const std::string& t : seen.texts())
      if (t.find("PROUTES") != std::string::npos) on_table.push_back(t);
    EXPECT_EQ(on_table, c.statements);
    EXPECT_EQ(State(c.owner), c.after);
    EXPECT_EQ(State("P2"), "1:L1 2:L2 3:L3");
  }
}

TEST_P(SnListTest, MoveOnlyOntoATakenSnIsTheCallersChoice) {
  // As the order lines move: a free new SN is simply taken, in place.
  Lines("P1", {1, 2, 3});
  contract::BusinessObject bo;
  bo.connection_string = cs_;
  contract::BusinessObject::Op op;
  bo.OpenIfClosed(op);
  contract::SnList(contract::SnListDef::Standard("PROUTES", "PARTNO"), bo, op)
      .UpdateWithMove("P1", 1, 5, "Update PROUTES Set SN=5,NOTES='moved' ", /*move=*/false);
  EXPECT_EQ(State("P1"), "2:L2 3:L3 5:moved");
}

// A failure inside the renumbering rolls every statement of it back and
// closes the connection.
TEST_P(SnListTest, FailedRenumberingLeavesTheListAsItWas) {
  const auto def = contract::SnListDef::Standard("PROUTES", "PARTNO");
  // Each failure is placed in the last write, after any shifts have run, so the unchanged list
  // proves that the earlier statements were undone too. In the insert, 3 and 2 have moved to 4 and
  // 3 before the new line meets the existing SN 1.
  struct Failure {
    const char* name;
    std::function<void(contract::SnList&)> run;
  } failures[] = {
      // The new line collides with a line that stays in place.
      {"insert",
       [](contract::SnList& l) { l.InsertWithShift("P1", 2, "Insert Into PROUTES (PARTNO,SN) Values('P1',1)"); }},
      // The final write names a column that PROUTES lacks.
      {"move down", [](contract::SnList& l) { l.UpdateWithMove("P1", 3, 1, "Update PROUTES Set NOSUCH=1 "); }},
      {"move up", [](contract::SnList& l) { l.UpdateWithMove("P1", 1, 3, "Update PROUTES Set NOSUCH=1 "); }},
      {"in place", [](contract::SnList& l) { l.UpdateWithMove("P1", 2, 2, "Update PROUTES Set NOSUCH=1 "); }},
  };
  for (auto& f : failures) {
    SCOPED_TRACE(f.name);
    Sql("Delete From PROUTES");
    Lines("P1", {1, 2, 3});
    contract::BusinessObject bo;
    bo.connection_string = cs_;
    contract::BusinessObject::Op op;
    bo.OpenIfClosed(op);
    contract::SnList list(def, bo, op);
    EXPECT_THROW(f.run(list), RuntimeError);
    // The operation closes the connection itself when it fails, so a caller cannot go on using
    // op.cn after the exception.
    EXPECT_EQ(op.cn->State(), data::adStateClosed);
    EXPECT_EQ(State("P1"), "1:L1 2:L2 3:L3");
  }
}

// A delete without rollback never commits after a failure: the open
// transaction ends with the connection, and the deleted line is back.
TEST_P(SnListTest, FailedCloseUpIsNeverCommitted) {
  Lines("P1", {1, 2, 3});
  auto def = contract::SnListDef::Standard("PROUTES", "PARTNO");
  def.renumber = "UPDATE PROUTES SET NOSUCH={1:n} Where PARTNO='{0}' AND SN={2:n}";
  contract::BusinessObject bo;
  bo.connection_string = cs_;
  {
    // The inner scope ends the life of op before State reads the table, which is what lets the
    // unfinished transaction go.
    contract::BusinessObject::Op op;
    bo.OpenIfClosed(op);
    EXPECT_THROW(contract::SnList(def, bo, op).DeleteWithCloseUp("P1", 1, /*rollback=*/false), RuntimeError);
    // Unlike the failures above, the connection is still open here: with rollback=false the
    // exception reaches the caller while the transaction is pending.
    EXPECT_EQ(op.cn->State(), data::adStateOpen);
  }
  EXPECT_EQ(State("P1"), "1:L1 2:L2 3:L3");
}

// The two collections are matched by position. The first case holds SN twice, as the text "7" and
// the number 8, to show that the earlier one wins and that text converts; without an exact match
// the result converts to 0.
TEST_P(SnListTest, SnItemIsTheFirstExactSnName) {
  struct C {
    std::vector<const char*> names;
    std::vector<Variant> values;
    int32_t expected;
  } cases[] = {
      {{"NOTES", "SN", "SN"}, {Variant("x"), Variant("7"), Variant(8)}, 7},
      {{"sn", "NOTES"}, {Variant(4), Variant("x")}, 0},  // only the exact name counts
      {{"NOTES"}, {Variant("x")}, 0},
  };
  for (auto& c : cases) {
    auto n = Collection::New();
    auto v = Collection::New();
    for (auto s : c.names) n->Add(Variant(s));
    for (auto& s : c.values) v->Add(s);
    EXPECT_EQ(contract::SnItem(Variant(n), Variant(v)).ToLong(), c.expected);
  }
}

// Every test runs once per backend, so the expected statement texts have to hold unchanged on each
// of them.
INSTANTIATE_TEST_SUITE_P(Db, SnListTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace lists_test
