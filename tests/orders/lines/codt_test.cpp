// The order lines as the client drives them by ProgID: the exact statements
// of insert with shift, move and delete with close-up and the lines they
// leave, Read with the part master, 16-bit line numbers, the rights of the
// program that pProgID names, the owner rule on the line concerned, and
// renumberings that fail half-way.
#include <gtest/gtest.h>

#include "orders_db.h"

namespace orders_test {
namespace {

// The writing calls under test; Write maps each one to its method name and argument list. Read
// fills its collection arguments by reference, so its test calls it directly.
enum class Op { Insert, Update, Delete };

struct Case {
  const char* name;
  std::vector<int> lines;
  Op op;
  int sn;                      // intSN
  std::vector<const char*> names;
  std::vector<Variant> values;
  // Compared text for text and in order, spacing included. The rights lookup is not listed,
  // because Statements leaves it out.
  std::vector<std::string> statements;
  const char* after;           // "SN:NOTES ..." of the order's lines
  // Comes last and has a default, so a row names an order only where its text matters, as in
  // OrderWithAQuote, where the quote must be doubled in each statement.
  std::string order = "O1";
};

const Case kCases[] = {
    {"InsertShiftsFromTheSnUp", {1, 2, 3, 4}, Op::Insert, 2, {"CONO", "SN", "NOTES"},
     {Variant("O1"), Variant(2), Variant("new")},
     {"Select TOP 1 * From CODetail", "Select * From CODetail where CONO='O1' And SN=2",
      "Select CODetail.* FROM CODetail Where CODetail.CONO='O1' AND CODetail.SN>=2  ORDER BY CODetail.SN DESC ",
      "UPDATE CODetail SET SN=5 Where CONO='O1' AND SN=4", "UPDATE CODetail SET SN=4 Where CONO='O1' AND SN=3",
      "UPDATE CODetail SET SN=3 Where CONO='O1' AND SN=2", "Insert Into CODETAIL (CONO,SN,NOTES) Values('O1',2,'new')"},
     "1:L1 2:new 3:L2 4:L3 5:L4"},
    {"InsertAtAFreeSn", {1, 2, 3, 4}, Op::Insert, 5, {"CONO", "SN", "NOTES"},
     {Variant("O1"), Variant(5), Variant("new")},
     {"Select TOP 1 * From CODetail", "Select * From CODetail where CONO='O1' And SN=5",
      "Insert Into CODETAIL (CONO,SN,NOTES) Values('O1',5,'new')"},
     "1:L1 2:L2 3:L3 4:L4 5:new"},
    {"MoveToAFreeSnTakesIt", {1, 2, 3}, Op::Update, 1, {"SN", "NOTES"}, {Variant(5), Variant("moved")},
     {"Select * From CODETAIL Where CONO='O1' AND SN=5",
      "Update CODETAIL Set SN=5,NOTES='moved'  Where CONO='O1' And SN=1"},
     "2:L2 3:L3 5:moved"},
    {"MoveIntoAGapTakesIt", {1, 2, 4}, Op::Update, 1, {"SN", "NOTES"}, {Variant(3), Variant("moved")},
     {"Select * From CODETAIL Where CONO='O1' AND SN=3",
      "Update CODETAIL Set SN=3,NOTES='moved'  Where CONO='O1' And SN=1"},
     "2:L2 3:moved 4:L4"},
    {"MoveDownOntoATakenSnParks", {1, 2, 3}, Op::Update, 3, {"SN", "NOTES"}, {Variant(1), Variant("moved")},
     {"Select * From CODETAIL Where CONO='O1' AND SN=1",
      "Select CODetail.* FROM CODetail Where CODetail.CONO='O1' AND CODetail.SN>=1  ORDER BY CODetail.SN DESC ",
      "UPDATE CODetail SET SN=13 Where CONO='O1' And SN=3", "UPDATE CODetail SET SN=3 Where CONO='O1' AND SN=2",
      "UPDATE CODetail SET SN=2 Where CONO='O1' AND SN=1",
      "Update CODETAIL Set SN=1,NOTES='moved'  Where CONO='O1' And SN=13"},
     "1:moved 2:L1 3:L2"},
    {"MoveUpOntoATakenSnParks", {1, 2, 3, 4}, Op::Update, 1, {"SN", "NOTES"}, {Variant(3), Variant("moved")},
     {"Select * From CODETAIL Where CONO='O1' AND SN=3",
      "Select CODetail.* FROM CODetail Where CODetail.CONO='O1' AND CODetail.SN>=1  ORDER BY CODetail.SN ASC ",
      "UPDATE CODetail SET SN=14 Where CONO='O1' And SN=1", "UPDATE CODetail SET SN=0 Where CONO='O1' AND SN=1",
      "UPDATE CODetail SET SN=1 Where CONO='O1' AND SN=2", "UPDATE CODetail SET SN=2 Where CONO='O1' AND SN=3",
      "Update CODETAIL Set SN=3,NOTES='moved'  Where CONO='O1' And SN=14"},
     "1:L2 2:L3 3:moved 4:L4"},
    {"MoveOfAMissingLineStillShifts", {1, 2, 4}, Op::Update, 3, {"SN", "NOTES"}, {Variant(1), Variant("moved")},
     {"Select * From CODETAIL Where CONO='O1' AND SN=1",
      "Select CODetail.* FROM CODetail Where CODetail.CONO='O1' AND CODetail.SN>=1  ORDER BY CODetail.SN DESC ",
      "UPDATE CODetail SET SN=14 Where CONO='O1' And SN=3", "UPDATE CODetail SET SN=3 Where CONO='O1' AND SN=2",
      "UPDATE CODetail SET SN=2 Where CONO='O1' AND SN=1",
      "Update CODETAIL Set SN=1,NOTES='moved'  Where CONO='O1' And SN=14"},
     "2:L1 3:L2 4:L4"},
    {"SameSnUpdatesInPlace", {1, 2, 3}, Op::Update, 2, {"SN", "NOTES"}, {Variant(2), Variant("moved")},
     {"Select * From CODETAIL Where CONO='O1' AND SN=2",
      "Update CODETAIL Set SN=2,NOTES='moved'  Where CONO='O1' And SN=2"},
     "1:L1 2:moved 3:L3"},
    {"NoSnItemUpdatesInPlace", {1, 2, 3}, Op::Update, 2, {"NOTES"}, {Variant("moved")},
     {"Select * From CODETAIL Where CONO='O1' AND SN=0", "Update CODETAIL Set NOTES='moved'  Where CONO='O1' And SN=2"},
     "1:L1 2:moved 3:L3"},
    {"DeleteClosesUp", {1, 2, 3, 4}, Op::Delete, 2, {}, {},
     {"Select * From CODetail where CONO='O1' And SN=2", "Delete From CODetail Where CONO='O1' AND CODetail.SN=2",
      "Select CODetail.* FROM CODetail Where CODetail.CONO='O1' AND CODetail.SN>2  ORDER BY CODetail.SN ASC ",
      "UPDATE CODetail SET SN=2 Where CONO='O1' AND SN=3", "UPDATE CODetail SET SN=3 Where CONO='O1' AND SN=4"},
     "1:L1 2:L3 3:L4"},
    {"DeleteOfAMissingLine", {1, 2, 3}, Op::Delete, 7, {}, {}, {"Select * From CODetail where CONO='O1' And SN=7"},
     "1:L1 2:L2 3:L3"},
    {"OrderWithAQuote", {1, 2}, Op::Delete, 1, {}, {},
     {"Select * From CODetail where CONO='O''NEIL' And SN=1",
      "Delete From CODetail Where CONO='O''NEIL' AND CODetail.SN=1",
      "Select CODetail.* FROM CODetail Where CODetail.CONO='O''NEIL' AND CODetail.SN>1  ORDER BY CODetail.SN ASC ",
      "UPDATE CODetail SET SN=1 Where CONO='O''NEIL' AND SN=2"},
     "1:L2", "O'NEIL"},
};

// Adds to OrdersDb one entry point for the three writing calls and two builders that turn the
// vectors of the case tables into collections.
class CodtTest : public OrdersDb {
 protected:
  // Returns the call's result, 100 when it went through and 0 when it was refused or failed; the
  // reason has to be read from the object with Err. The argument list is local, so a test that
  // checks what a call does to its arguments must build its own Args.
  float Write(const ObjectPtr& o, Op op, const std::string& order, Variant sn, std::shared_ptr<Collection> names,
              std::shared_ptr<Collection> values, Variant prog = Variant::Missing()) {
    Args a;
    // Delete takes no collections, so names and values are ignored here and may be null.
    if (op == Op::Delete) a = Args{Variant(order), sn};
    else a = Args{Variant(order), sn, Variant(names), Variant(values)};
    // An omitted pProgID is left off the list altogether. When given it is the last argument: the
    // third of Delete, the fifth of Insert and Update.
    if (!prog.IsMissing()) a.values.push_back(prog);
    return o->Call(op == Op::Insert ? "Insert" : op == Op::Update ? "Update" : "Delete", a).ToSingle();
  }
  // Builds a fresh collection per call and keeps the vector's order, since a name and its value
  // are matched by position.
  static std::shared_ptr<Collection> Cols(const std::vector<const char*>& names) {
    auto c = Collection::New();
    for (auto n : names) c->Add(Variant(n));
    return c;
  }
  // The counterpart of Cols for the values; an empty vector gives an empty collection, as the
  // Delete rows have it.
  static std::shared_ptr<Collection> Vals(const std::vector<Variant>& values) {
    auto c = Collection::New();
    for (auto& v : values) c->Add(v);
    return c;
  }
};

TEST_P(CodtTest, StatementsAndLinesAfterEachOperation) {
  auto o = Make("Velmora.CCODT");
  // One object serves all rows, so a row also shows that nothing left over from the previous call
  // disturbs the next.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From CODETAIL");
    Lines(c.order, c.lines);
    // A second order with overlapping line numbers: a renumbering that lost its CONO condition
    // would change these lines too.
    Lines("O2", {1, 2, 3});
    // Created after the set-up so that only the statements of the call are recorded.
    data::StatementRecorder rec;
    // 100 is expected even where no line is hit, as in DeleteOfAMissingLine and
    // MoveOfAMissingLineStillShifts.
    EXPECT_EQ(Write(o, c.op, c.order, Variant(c.sn), Cols(c.names), Vals(c.values)), 100) << Desc(o);
    EXPECT_EQ(Statements(rec), c.statements);
    EXPECT_EQ(State(c.order), c.after);
    EXPECT_EQ(State("O2"), "1:L1 2:L2 3:L3");
  }
}

TEST_P(CodtTest, DeleteTrimsTheOrderButLeavesTheCallersVariable) {
  Lines("O1", {1, 2});
  auto o = Make("Velmora.CCODT");
  Args a{Variant(" O1  "), Variant(1)};
  EXPECT_EQ(o->Call("Delete", a).ToSingle(), 100);
  // The order header's Delete differs: it hands the trimmed number back in the caller's argument.
  EXPECT_EQ(a.values[0].ToString(), " O1  ");
  EXPECT_EQ(State("O1"), "1:L2");
}

TEST_P(CodtTest, ReadJoinsThePartAndHandsBackNewCollections) {
  Part("P1");
  Lines("O1", {1});
  // The part is missing from PARTS on purpose. The inner join drops such a line, so Read cannot
  // find it although CODETAIL holds it.
  Sql("Insert Into CODETAIL (CONO, SN, PARTNO, NOTES) Values ('O1', 2, 'NOPART', 'L2')");
  auto o = Make("Velmora.CCODT");
  auto names = Names({"KEEP"});
  auto values = Values({Variant(1)});
  data::StatementRecorder rec;
  // The collections go in by reference: Read replaces elements 2 and 3 of this list, and the
  // results are picked up from there.
  Args hit{Variant("O1"), Variant(1), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", hit).ToSingle(), 100);
  EXPECT_EQ(Err(o), 0);
  EXPECT_EQ(Statements(rec), std::vector<std::string>{
                                 "Select CODetail.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  From "
                                 "CODetail INNER JOIN PARTS ON CODETAIL.PARTNO=PARTS.PARTNO   Where CODETAIL.CONO='O1' "
                                 "And CODETAIL.SN=1  "});
  auto got = AsCollection(hit.values[2]);
  auto got_values = AsCollection(hit.values[3]);
  EXPECT_EQ(names->Count(), 1);  // the caller's own stay as they were
  ASSERT_EQ(got->Count(), 18);   // the line's 14 columns, then the part's four
  // Collection items count from 1, so the 14 line columns are items 1 to 14 and the part's columns
  // 15 to 18. NOTES is item 10 in both collections.
  EXPECT_EQ(got->Item(Variant(1)).ToString(), "CONO");
  EXPECT_EQ(got->Item(Variant(15)).ToString(), "PARTNM");
  EXPECT_EQ(got->Item(Variant(18)).ToString(), "UNITNM");
  EXPECT_EQ(got_values->Item(Variant(15)).ToString(), "name of P1");
  EXPECT_EQ(got_values->Item(Variant(10)).ToString(), "L1");

  // A missing line, and a line whose part PARTS lacks: not found, and two
  // new empty collections.
  for (int sn : {9, 2}) {
    SCOPED_TRACE(sn);
    Args miss{Variant("O1"), Variant(sn), Variant(names), Variant(values)};
    // Not found is no failure of the call: the result stays 100 and only the error number 10000003
    // tells it apart from a hit.
    EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
    EXPECT_EQ(Err(o), 10000003);
    // Compares the pointers, not the contents: the argument must now refer to another collection
    // than the one passed in.
    EXPECT_NE(AsCollection(miss.values[2]), names);
    EXPECT_EQ(AsCollection(miss.values[2])->Count(), 0);
    EXPECT_EQ(AsCollection(miss.values[3])->Count(), 0);
  }
}

// Line numbers are 16-bit: a parameter or an "SN" item out of range, or no
// number at all, ends the call before anything is written.
TEST_P(CodtTest, LineNumbersAreSixteenBit) {
  Lines("O1", {1, 2, 3});
  auto o = Make("Velmora.CCODT");
  // Each row spoils either the line parameter or the SN item, so both conversions are covered.
  // Error 6 is the overflow and 13 the type mismatch; -40000 tests the lower end of the range.
  struct C {
    const char* name;
    Op op;
    Variant sn;
    Variant item;
    float err;
  } cases[] = {
      {"SnItemAboveRange", Op::Update, Variant(1), Variant(40000), 6},
      {"SnItemNoNumber", Op::Update, Variant(1), Variant("abc"), 13},
      {"UpdateSnAboveRange", Op::Update, Variant(40000), Variant(2), 6},
      {"InsertSnAboveRange", Op::Insert, Variant(40000), Variant(1), 6},
      {"InsertSnNoNumber", Op::Insert, Variant("abc"), Variant(1), 13},
      {"DeleteSnAboveRange", Op::Delete, Variant(-40000), Variant(), 6},
      {"DeleteSnNoNumber", Op::Delete, Variant("abc"), Variant(), 13},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same three columns serve all rows; for Delete, Write drops them, so the empty item there
    // has no effect.
    EXPECT_EQ(Write(o, c.op, "O1", c.sn, Names({"CONO", "SN", "NOTES"}), Values({Variant("O1"), c.item, Variant("x")})),
              0);
    EXPECT_EQ(Err(o), c.err);
    if (c.err == 6) {
      EXPECT_EQ(Desc(o), "Overflow");
    }
    EXPECT_EQ(State("O1"), "1:L1 2:L2 3:L3");
  }
  // 32767 is still a line number.
  EXPECT_EQ(Write(o, Op::Update, "O1", Variant(3), Names({"SN"}), Values({Variant("32767")})), 100);
  EXPECT_EQ(State("O1"), "1:L1 2:L2 32767:L3");
}

TEST_P(CodtTest, PProgIdChoosesTheProgramOfTheRights) {
  Grant("H3", "MPS020MO", "11111111");  // u3: the production-order program only
  Grant("H4", "CO01COHD", "11111111");  // u4: the customer-order program only
  // Omitted and 1 both ask for the rights of the customer-order program; 2 and also 0 ask for
  // those of the production-order program.
  struct C {
    const char* user;
    Variant prog;
    float result;
  } cases[] = {
      {"u3", Variant::Missing(), 0}, {"u3", Variant(int16_t{1}), 0}, {"u3", Variant(int16_t{2}), 100},
      {"u3", Variant(int16_t{0}), 100}, {"u4", Variant::Missing(), 100}, {"u4", Variant(int16_t{1}), 100},
      {"u4", Variant(int16_t{2}), 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + (c.prog.IsMissing() ? "omitted" : c.prog.ToString()));
    Sql("Delete From CODETAIL");
    Lines("O1", {1});
    auto o = Make("Velmora.CCODT", c.user);
    EXPECT_EQ(Write(o, Op::Insert, "O1", Variant(2), Names({"CONO", "SN"}), Values({Variant("O1"), Variant(2)}), c.prog),
              c.result);
    EXPECT_EQ(Write(o, Op::Update, "O1", Variant(1), Names({"NOTES"}), Values({Variant("x")}), c.prog), c.result);
    EXPECT_EQ(Write(o, Op::Delete, "O1", Variant(1), nullptr, nullptr, c.prog), c.result);
    if (c.result == 0) {
      // Holds the error of the last call, the Delete; the refusals of the other two show in their
      // results and in the unchanged line.
      EXPECT_EQ(Err(o), 10000016);
      EXPECT_EQ(State("O1"), "1:L1");
    } else {
      EXPECT_EQ(State("O1"), "1:NULL");
    }
  }
}

// The owner rule of Update and Delete reads the ADDBY of the line
// concerned, whoever added the order's other lines.
TEST_P(CodtTest, OwnerRuleLooksAtTheLineConcerned) {
  Grant("H3", "CO01COHD", "01000000");  // u3: owner (and insert) only
  struct C {
    int sn;
    float result;
  } cases[] = {{1, 100}, {2, 0}, {3, 100}, {9, 100}};  // own line, u4's, a Null ADDBY, no line
  for (Op op : {Op::Update, Op::Delete}) {
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(op == Op::Update ? "Update " : "Delete ") + std::to_string(c.sn));
      Sql("Delete From CODETAIL");
      // The blanks around the name check that the adder is trimmed before it is compared with the
      // user.
      Lines("O1", {1}, " u3 ");
      Lines("O1", {3}, "NULL");
      Lines("O1", {2}, "u4");  // added last: the order's last line is another user's
      // Taken after the set-up and compared below, so that a refused call is shown to change
      // nothing and an allowed one to change something.
      const std::string before = State("O1");
      auto o = Make("Velmora.CCODT", "u3");
      data::StatementRecorder rec;
      EXPECT_EQ(Write(o, op, "O1", Variant(c.sn), Names({"NOTES"}), Values({Variant("x")})), c.result);
      ASSERT_FALSE(Statements(rec).empty());
      // The owner lookup must come first and name both order and SN. By order alone it could
      // return the adder of another line.
      EXPECT_EQ(Statements(rec)[0], "Select ADDBY from CODETAIL WHERE CONO='O1' AND SN=" + std::to_string(c.sn) + " ");
      if (c.result == 0) {
        EXPECT_EQ(Err(o), 10000016);
        // The lookup is the only statement: the refusal comes before the line itself is read or
        // written.
        EXPECT_EQ(Statements(rec).size(), 1u);
        EXPECT_EQ(State("O1"), before);
      } else {
        EXPECT_EQ(Err(o), 0);
        // SN 9 passes the owner rule because there is no adder to compare, but no line matches, so
        // the state stays the same.
        if (c.sn != 9) {
          EXPECT_NE(State("O1"), before);
        }
      }
    }
  }
}

// A renumbering that fails half-way leaves every line as it was: the
// table refuses a line noted "refused" and line L3 at SN 2.
TEST_P(CodtTest, FailedRenumberingIsRolledBack) {
  Sql("Drop Table CODETAIL");
  // The primary key makes a duplicate SN fail, and the CHECK supplies two more failures: one at
  // the final write of a refused note, one in the middle of a renumbering when L3 reaches SN 2.
  Sql("Create Table CODETAIL (CONO varchar(30) NOT NULL, SN smallint NOT NULL, PARTNO varchar(30), COQTY float, "
      "NOTES varchar(255), ADDBY varchar(20), PRIMARY KEY (CONO, SN), "
      "CHECK ((NOTES IS NULL OR NOTES <> 'refused') AND NOT (SN = 2 AND NOTES = 'L3')))");
  auto o = Make("Velmora.CCODT");
  struct C {
    const char* name;
    Op op;
    int sn;
    std::vector<const char*> names;
    std::vector<Variant> values;
  } cases[] = {
      {"insert with shift", Op::Insert, 2, {"CONO", "SN", "NOTES"}, {Variant("O1"), Variant(2), Variant("refused")}},
      {"insert onto a line that stays", Op::Insert, 2, {"CONO", "SN"}, {Variant("O1"), Variant(1)}},
      {"move down", Op::Update, 3, {"SN", "NOTES"}, {Variant(1), Variant("refused")}},
      {"move up", Op::Update, 1, {"SN", "NOTES"}, {Variant(3), Variant("refused")}},
      {"delete with close-up", Op::Delete, 2, {}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From CODETAIL");
    Lines("O1", {1, 2, 3, 4});
    EXPECT_EQ(Write(o, c.op, "O1", Variant(c.sn), Cols(c.names), Vals(c.values)), 0);
    EXPECT_NE(Err(o), 0);
    // Earlier statements of the call had already succeeded, so this state is reached only if they
    // run in one transaction with the failing one.
    EXPECT_EQ(State("O1"), "1:L1 2:L2 3:L3 4:L4");
  }
}

// The order lines start with an empty database kind: the statement
// builders write their dates between single quotes until the client sets
// one.
TEST_P(CodtTest, DatabaseKindStartsEmpty) {
  for (const char* kind : {"", "MSACCESS"}) {
    SCOPED_TRACE(kind);
    Sql("Delete From CODETAIL");
    auto o = Make("Velmora.CCODT");
    // The property is not set at all for the empty kind, so the first round tests the object's
    // initial value and not an assigned empty text.
    if (*kind) o->Let("SystemDatabase", Variant(kind));
    data::StatementRecorder rec;
    // The table was just emptied, so SN 1 is free in both rounds and no shift comes before the
    // INSERT.
    EXPECT_EQ(Write(o, Op::Insert, "O1", Variant(1), Names({"CONO", "SN", "ADDDT"}),
                    Values({Variant("O1"), Variant(1), Variant(vb::MakeDate(2024, 5, 6))})),
              100);
    const char q = *kind ? '#' : '\'';
    // The INSERT is the last statement. The date has no time of day, so only its date part is
    // written; the kind changes nothing but the delimiter.
    EXPECT_EQ(Statements(rec).back(),
              std::string("Insert Into CODETAIL (CONO,SN,ADDDT) Values('O1',1,") + q + "2024/05/06" + q + ")");
  }
}

TEST_P(CodtTest, BadCollections) {
  Lines("O1", {1});
  auto o = Make("Velmora.CCODT");
  data::StatementRecorder rec;
  // Collections of different lengths: nothing is opened, no right is asked.
  EXPECT_EQ(Write(o, Op::Update, "O1", Variant(1), Names({"NOTES", "SN"}), Values({Variant("x")})), 0);
  EXPECT_EQ(Err(o), 10000002);
  // Two empty collections have equal lengths and are still refused with the same error.
  EXPECT_EQ(Write(o, Op::Insert, "O1", Variant(2), Names({}), Values({})), 0);
  EXPECT_EQ(Err(o), 10000002);
  // Looks at the raw texts, not at Statements, because that would hide a rights lookup.
  EXPECT_TRUE(rec.texts().empty());
  // A parameter that is no collection is a trapped error.
  Args a{Variant("O1"), Variant(1), Variant("NOTES"), Variant("x")};
  EXPECT_EQ(o->Call("Update", a).ToSingle(), 0);
  EXPECT_EQ(Err(o), 13);
  EXPECT_EQ(State("O1"), "1:L1");
  // A column that the table lacks: the statement builder's error is copied
  // and nothing is written, neither the line nor a renumbering.
  for (Op op : {Op::Insert, Op::Update}) {
    SCOPED_TRACE(op == Op::Insert ? "Insert" : "Update");
    // The recorder has been running since the start of the test, so it is emptied to count the
    // statements of this call alone.
    rec.clear();
    // SN 1 is taken, so an Insert that got past the unknown column would go on to shift the line.
    // The builder must therefore fail before any renumbering starts.
    EXPECT_EQ(Write(o, op, "O1", Variant(1), Names({"CONO", "SN", "NOSUCH"}),
                    Values({Variant("O1"), Variant(1), Variant("x")})),
              0);
    EXPECT_NE(Err(o), 0);
    EXPECT_NE(Desc(o), "");
    EXPECT_EQ(Statements(rec).size(), 1u);  // the column template only
    EXPECT_EQ(State("O1"), "1:L1");
  }
}

// Runs each test of the suite once per database backend. Expected statements and states are the
// same for all of them, so a change to either has to hold on each engine.
INSTANTIATE_TEST_SUITE_P(Db, CodtTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace orders_test
