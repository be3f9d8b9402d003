// An order's line notes (CMONOTE) and its note (CCONOTE) as the client
// drives them by ProgID: the line notes' order check, statements and rights;
// the note's Read with its order's status, the status words of its Update,
// and its Insert and Delete.
#include <gtest/gtest.h>

#include "orders_db.h"

namespace orders_test {
namespace {

// Exercises line notes and order notes through late-bound calls, on every backend. The tests set
// up rows and rights with direct SQL and helpers, call the objects by ProgID, then compare the
// returned number, the error number, the recorded statements and the rows left behind. Line notes
// form a list numbered without gaps, so inserting, moving and deleting renumber the neighbours. An
// order note is a single row per order, whose Update may carry a status word that decides which
// right is needed.
class LineNotes : public OrdersDb {
 protected:
  // Each note's text is made from its starting number, such as L2 for SN 2, so a later State check
  // shows where every line went after renumbering. The rows go in by SQL, past the order check of
  // the class.
  void Notes(const std::string& order, const std::vector<int>& sns) {
    for (int sn : sns)
      Sql("Insert Into MMONOTES (CONO, SN, NOTES, ADDBY) Values (" + vb::Quote(order) + "," + std::to_string(sn) +
          ",'L" + std::to_string(sn) + "','u1')");
  }
  // The key is passed twice, as the leading arguments and again among the column values, because
  // the INSERT statement takes its columns from the two collections.
  float Insert(const ObjectPtr& o, const std::string& order, int sn) {
    Args a{Variant(order), Variant(sn), Variant(Names({"CONO", "SN", "NOTES"})),
           Variant(Values({Variant(order), Variant(sn), Variant("new")}))};
    return o->Call("Insert", a).ToSingle();
  }
};

// Lines are added and removed only while the order exists and its status
// is not above 0; updates go through at any status.
TEST_P(LineNotes, OrderCheckOfInsertAndDelete) {
  // The headers cover both sides of the limit: 0, -1 and Null let lines change, while 1 refuses.
  // MISSING gets no header at all, though its notes are still added below.
  Order("OPEN", "0");
  Order("NEG", "-1");
  Order("NULLST", "Null");
  Order("DONE", "1");
  struct C {
    const char* order;
    float result, err;
    const char* desc;
  } cases[] = {
      {"OPEN", 100, 0, ""},
      {"NEG", 100, 0, ""},
      {"NULLST", 100, 0, ""},
      {"DONE", 0, 10000008, "This product project have been verified! "},
      {"MISSING", 0, 10000003, "Record not found!"},
  };
  auto o = Make("Velmora.CMONOTE");
  for (auto& c : cases) {
    SCOPED_TRACE(c.order);
    Notes(c.order, {1, 2});
    EXPECT_EQ(Insert(o, c.order, 1), c.result);
    EXPECT_EQ(Err(o), c.err);
    EXPECT_EQ(Desc(o), c.desc);
    Args del{Variant(c.order), Variant(2)};
    EXPECT_EQ(o->Call("Delete", del).ToSingle(), c.result);
    EXPECT_EQ(Err(o), c.err);
    EXPECT_EQ(Desc(o), c.desc);
    // When allowed, inserting at 1 turns L1, L2 into new, L1, L2; deleting SN 2 then removes L1,
    // and L2 moves from 3 back to 2. A refused pair of calls must leave both lines as they were.
    EXPECT_EQ(State(c.order, "MMONOTES"), c.result == 100 ? "1:new 2:L2" : "1:L1 2:L2");
    // Update needs no order check.
    Args upd{Variant(c.order), Variant(1), Variant(Names({"NOTES"})), Variant(Values({Variant("edited")}))};
    EXPECT_EQ(o->Call("Update", upd).ToSingle(), 100);
    EXPECT_EQ(Scalar("Select NOTES From MMONOTES Where SN=1 And CONO=" + vb::Quote(c.order)).ToString(), "edited");
  }
}

TEST_P(LineNotes, StatementsOfTheList) {
  Order("O'NEIL");
  Notes("O'NEIL", {1, 2, 3});
  auto o = Make("Velmora.CMONOTE");
  // Starts recording after the setup, so the list below holds only what the three calls send.
  data::StatementRecorder rec;
  // Lines from 2 upwards are shifted highest first, 3 to 4 and then 2 to 3, so no two lines share
  // a number on the way. The list becomes L1, new, L2, L3.
  EXPECT_EQ(Insert(o, "O'NEIL", 2), 100);
  Args move{Variant("O'NEIL"), Variant(4), Variant(Names({"SN"})), Variant(Values({Variant(1)}))};
  EXPECT_EQ(o->Call("Update", move).ToSingle(), 100);
  // Removes "new" at 3, after which the lines above it close up in ascending order, here 4 to 3.
  Args del{Variant(" O'NEIL "), Variant(3)};
  EXPECT_EQ(o->Call("Delete", del).ToSingle(), 100);
  EXPECT_EQ(del.values[0].ToString(), "O'NEIL");  // handed back trimmed
  const std::vector<std::string> expected = {
      "Select * From COHD WHERE COHD.CONO='O''NEIL'",
      "Select top 1 * From MMONOTES",
      "Select * From MMONOTES where CONO='O''NEIL' And SN=2",
      "Select MMONOTES.* FROM MMONOTES Where MMONOTES.CONO='O''NEIL' AND MMONOTES.SN>=2  ORDER BY MMONOTES.SN DESC ",
      "UPDATE MMONOTES SET SN=4 Where CONO='O''NEIL' AND SN=3",
      "UPDATE MMONOTES SET SN=3 Where CONO='O''NEIL' AND SN=2",
      "Insert Into MMONOTES (CONO,SN,NOTES) Values('O''NEIL',2,'new')",
      "Select top 1 * From MMONOTES",
      "Select MMONOTES.* FROM MMONOTES Where MMONOTES.CONO='O''NEIL' AND MMONOTES.SN>=1  ORDER BY MMONOTES.SN DESC ",
      "UPDATE MMONOTES SET SN=14 Where CONO='O''NEIL' And SN=4",
      "UPDATE MMONOTES SET SN=4 Where CONO='O''NEIL' AND SN=3",
      "UPDATE MMONOTES SET SN=3 Where CONO='O''NEIL' AND SN=2",
      "UPDATE MMONOTES SET SN=2 Where CONO='O''NEIL' AND SN=1",
      "Update MMONOTES Set SN=1  Where CONO='O''NEIL' And SN=14",
      "Select * From COHD WHERE COHD.CONO='O''NEIL'",
      "Select * From MMONOTES where CONO='O''NEIL' And SN=3",
      "Delete From MMONOTES Where CONO='O''NEIL' AND MMONOTES.SN=3",
      "Select MMONOTES.* FROM MMONOTES Where MMONOTES.CONO='O''NEIL' AND MMONOTES.SN>3  ORDER BY MMONOTES.SN ASC ",
      "UPDATE MMONOTES SET SN=3 Where CONO='O''NEIL' AND SN=4",
  };
  // Compares texts exactly, including the double and trailing blanks, as well as their order.
  EXPECT_EQ(Statements(rec), expected);
  EXPECT_EQ(State("O'NEIL", "MMONOTES"), "1:L3 2:L1 3:L2");

  // Read appends the line's columns to the caller's collections.
  auto names = Names({"KEEP"});
  auto values = Values({Variant(1)});
  Args read{Variant("O'NEIL"), Variant(1), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", read).ToSingle(), 100);
  // One name was there before and the row adds seven columns. The value at 4 is therefore the
  // third column, NOTES, because KEEP holds the first place.
  ASSERT_EQ(names->Count(), 8);
  EXPECT_EQ(names->Item(Variant(2)).ToString(), "CONO");
  EXPECT_EQ(values->Item(Variant(4)).ToString(), "L3");
  // A missing line still returns 100; only the error number tells the caller, and nothing is
  // appended.
  Args miss{Variant("O'NEIL"), Variant(9), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
  EXPECT_EQ(Err(o), 10000003);
  EXPECT_EQ(names->Count(), 8);
}

// Notes of every kind of order are kept under the production-order
// program's rights.
TEST_P(LineNotes, RightsOfTheProductionOrderProgram) {
  Order("O1");
  Notes("O1", {1});
  // Every right on CO01COHD is granted, yet all three calls end in 10000016. The order exists, so
  // the refusals come from the rights and not from the order check.
  Grant("H3", "CO01COHD", "11111111");
  auto o = Make("Velmora.CMONOTE", "u3");
  EXPECT_EQ(Insert(o, "O1", 2), 0);
  EXPECT_EQ(Err(o), 10000016);
  Args upd{Variant("O1"), Variant(1), Variant(Names({"NOTES"})), Variant(Values({Variant("x")}))};
  EXPECT_EQ(o->Call("Update", upd).ToSingle(), 0);
  EXPECT_EQ(Err(o), 10000016);
  Args del{Variant("O1"), Variant(1)};
  EXPECT_EQ(o->Call("Delete", del).ToSingle(), 0);
  EXPECT_EQ(Err(o), 10000016);
  EXPECT_EQ(State("O1", "MMONOTES"), "1:L1");
}

class OrderNote : public OrdersDb {
 protected:
  // The word NULL is written unquoted and becomes a database Null, giving a note without an owner;
  // other names are quoted.
  void Note(const std::string& order, const std::string& addby) {
    Sql("Insert Into CONOTE (CONO, NOTES, ADDBY) Values (" + vb::Quote(order) + ", 'text', " +
        (addby == "NULL" ? addby : vb::Quote(addby)) + ")");
  }
  Variant NotesOf(const std::string& order) {
    return Scalar("Select NOTES From CONOTE Where CONO=" + vb::Quote(order));
  }
  // Without a word the call passes three arguments, not an empty fourth, so the tests can tell an
  // omitted word from an empty one.
  float Update(const ObjectPtr& o, const std::string& order, const char* text, Variant word = Variant::Missing()) {
    Args a{Variant(order), Variant(Names({"NOTES"})), Variant(Values({Variant(text)}))};
    if (!word.IsMissing()) a.values.push_back(word);
    return o->Call("Update", a).ToSingle();
  }
};

TEST_P(OrderNote, ReadWithTheOrdersStatus) {
  Order("O'NEIL", "1");
  Sql("Update COHD Set STATUS='Approved' Where CONO='O''NEIL'");
  Note("O'NEIL", "u1");
  // The inner join in Read finds no header for this note, so it is reported as not found, just
  // like a number without a note.
  Note("ORPHAN", "u1");  // its order header does not exist
  auto o = Make("Velmora.CCONOTE");
  auto names = Names({"KEEP"});
  auto values = Values({Variant(1)});
  data::StatementRecorder rec;
  Args hit{Variant("O'NEIL"), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", hit).ToSingle(), 100);
  EXPECT_EQ(Statements(rec), std::vector<std::string>{"Select CONOTE.*,COHD.STATUS,COHD.STATUSSN FROM CONOTE INNER "
                                                      "JOIN COHD ON CONOTE.CONO=COHD.CONO WHERE CONOTE.CONO='O''NEIL'"});
  auto got = AsCollection(hit.values[1]);
  auto got_values = AsCollection(hit.values[2]);
  // Unlike the line notes' Read, this one hands back new collections and leaves the caller's own
  // untouched. A miss also replaces them, with empty ones.
  EXPECT_EQ(names->Count(), 1);
  ASSERT_EQ(got->Count(), 8);  // the note's six columns, then the order's status
  EXPECT_EQ(got->Item(Variant(2)).ToString(), "NOTES");
  EXPECT_EQ(got->Item(Variant(7)).ToString(), "STATUS");
  EXPECT_EQ(got_values->Item(Variant(7)).ToString(), "Approved");
  EXPECT_EQ(got_values->Item(Variant(8)).ToLong(), 1);
  for (const char* order : {"NONE", "ORPHAN"}) {
    SCOPED_TRACE(order);
    Args miss{Variant(order), Variant(names), Variant(values)};
    EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
    EXPECT_EQ(Err(o), 10000003);
    EXPECT_NE(AsCollection(miss.values[1]), names);
    EXPECT_EQ(AsCollection(miss.values[1])->Count(), 0);
    EXPECT_EQ(AsCollection(miss.values[2])->Count(), 0);
  }
}

// The status word chooses the right; compared exactly, so a word in lower
// case is a plain update.
TEST_P(OrderNote, StatusWordsChooseTheRight) {
  Note("O1", "u1");
  Grant("H3", "CO02CONOTE", "00100000");  // update only
  Grant("H4", "CO02CONOTE", "00001111");  // approve, cancel, finish, unapprove
  struct C {
    const char* user;
    Variant word;
    float result;
  } cases[] = {
      {"u3", Variant::Missing(), 100}, {"u3", Variant(""), 100},          {"u3", Variant("approved"), 100},
      {"u3", Variant("APPROVED"), 0},  {"u3", Variant("CANCEL"), 0},      {"u4", Variant("APPROVED"), 100},
      {"u4", Variant("UNAPPROVED"), 100}, {"u4", Variant("CANCEL"), 100}, {"u4", Variant("FINISHED"), 100},
      {"u4", Variant("approved"), 0},  {"u4", Variant::Missing(), 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + (c.word.IsMissing() ? "(none)" : c.word.ToString()));
    // Puts the text back before each case; otherwise a "new" left by an earlier success would make
    // a refused case fail its last check.
    Sql("Update CONOTE Set NOTES='text'");
    auto o = Make("Velmora.CCONOTE", c.user);
    EXPECT_EQ(Update(o, "O1", "new", c.word), c.result);
    EXPECT_EQ(Err(o), c.result == 100 ? 0 : 10000016);
    EXPECT_EQ(NotesOf("O1").ToString(), c.result == 100 ? "new" : "text");
  }
}

TEST_P(OrderNote, OwnerRuleInsertAndDelete) {
  Grant("H3", "CO02CONOTE", "01000000");  // owner (and insert) only
  // The leading blank must not stop u3 from counting as the owner.
  Note("MINE", " u3");
  Note("THEIRS", "u1");
  Note("NOBODY", "NULL");
  auto o = Make("Velmora.CCONOTE", "u3");
  data::StatementRecorder rec;
  EXPECT_EQ(Update(o, "MINE", "new"), 100);
  // The owner is looked up before anything is written.
  EXPECT_EQ(Statements(rec), (std::vector<std::string>{"Select ADDBY from CONOTE WHERE CONOTE.CONO='MINE'",
                                                       "Select top 1 * From CONOTE",
                                                       "Update CONOTE Set NOTES='new'  Where CONOTE.CONO='MINE' "}));
  EXPECT_EQ(Update(o, "THEIRS", "new"), 0);
  EXPECT_EQ(Err(o), 10000016);
  EXPECT_EQ(Update(o, "NOBODY", "new"), 100);
  EXPECT_EQ(NotesOf("THEIRS").ToString(), "text");
  // An owner status word has no owner alternative.
  EXPECT_EQ(Update(o, "MINE", "again", Variant("APPROVED")), 0);

  // Insert: the key must be new.
  Args again{Variant("MINE"), Variant(Names({"CONO", "NOTES"})), Variant(Values({Variant("MINE"), Variant("x")}))};
  EXPECT_EQ(o->Call("Insert", again).ToSingle(), 0);
  EXPECT_EQ(Err(o), 10000004);
  Args fresh{Variant("NEW"), Variant(Names({"CONO", "NOTES"})), Variant(Values({Variant("NEW"), Variant("x")}))};
  EXPECT_EQ(o->Call("Insert", fresh).ToSingle(), 100);
  auto nobody = Make("Velmora.CCONOTE", "u2");
  // N2 is an unused number, so the refusal can only come from the missing right and not from a
  // duplicate key.
  Args refused{Variant("N2"), Variant(Names({"CONO"})), Variant(Values({Variant("N2")}))};
  EXPECT_EQ(nobody->Call("Insert", refused).ToSingle(), 0);
  EXPECT_EQ(Err(nobody), 10000016);

  // Delete: the trimmed number is handed back, also when refused. (The
  // shared rights object carries the user of the object whose first call
  // came last.)
  o = Make("Velmora.CCONOTE", "u3");
  // Drops the statements of the updates and inserts above, leaving only those of the next Delete
  // to compare.
  rec.clear();
  Args mine{Variant("  MINE ")};
  EXPECT_EQ(o->Call("Delete", mine).ToSingle(), 100);
  EXPECT_EQ(mine.values[0].ToString(), "MINE");
  EXPECT_EQ(Statements(rec), (std::vector<std::string>{"Select ADDBY from CONOTE WHERE CONO='MINE'",
                                                       "Delete From CONOTE Where CONO='MINE'"}));
  Args theirs{Variant(" THEIRS")};
  EXPECT_EQ(o->Call("Delete", theirs).ToSingle(), 0);
  EXPECT_EQ(Err(o), 10000016);
  EXPECT_EQ(theirs.values[0].ToString(), "THEIRS");
  EXPECT_TRUE(NotesOf("MINE").IsNull());
  EXPECT_FALSE(NotesOf("THEIRS").IsNull());
}

INSTANTIATE_TEST_SUITE_P(Db, LineNotes, test::Backends(), test::BackendName);
INSTANTIATE_TEST_SUITE_P(Db, OrderNote, test::Backends(), test::BackendName);

}  // namespace
}  // namespace orders_test
