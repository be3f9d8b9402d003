// The purchase order lines as a client drives them by ProgID: the exact
// statements of every renumbering (on an order number with a quote, beside
// another order whose lines stay put), the owner rule on the line
// concerned, the part check of Insert, and the bad "SN" items of Update.
#include <gtest/gtest.h>

#include "purchasing_db.h"

namespace purchasing_test {
namespace {

enum class Op { Update, Insert, Delete };

// One call and all it must do to order O'1. SN and the order number identify a line, so a shift
// must never put two lines on one number, and the sequence of its statements matters as much as
// their text.
struct Case {
  const char* name;
  Op op;
  int sn;      // intSN
  // For a Delete this is 0 and goes unused. For an Insert it equals sn in this table;
  // BadInputWritesNothing covers the two being different.
  int new_sn;  // the collections' SN (Update, Insert)
  std::vector<std::string> statements;
  const char* after;
};

// Lines 1 to 6 of order O'1 throughout.
const Case kCases[] = {
    {"UpdateLine5ToSn2", Op::Update, 5, 2,
     {"Select * From PODT Where PONO='O''1' AND SN=2",
      "Select PODT.* FROM PODT Where PODT.PONO='O''1' AND PODT.SN>=2  ORDER BY PODT.SN DESC ",
      "UPDATE PODT SET SN=16 Where PONO='O''1' And SN=5", "UPDATE PODT SET SN=6 Where PONO='O''1' AND SN=5",
      "UPDATE PODT SET SN=5 Where PONO='O''1' AND SN=4", "UPDATE PODT SET SN=4 Where PONO='O''1' AND SN=3",
      "UPDATE PODT SET SN=3 Where PONO='O''1' AND SN=2",
      "Update PODT Set SN=2,NOTES='moved'  Where PONO='O''1' And SN=16"},
     "1:L1 2:moved 3:L2 4:L3 5:L4 6:L6"},
    {"UpdateLine2ToSn5", Op::Update, 2, 5,
     {"Select * From PODT Where PONO='O''1' AND SN=5",
      "Select PODT.* FROM PODT Where PODT.PONO='O''1' AND PODT.SN>=2  ORDER BY PODT.SN ASC ",
      "UPDATE PODT SET SN=16 Where PONO='O''1' And SN=2", "UPDATE PODT SET SN=1 Where PONO='O''1' AND SN=2",
      "UPDATE PODT SET SN=2 Where PONO='O''1' AND SN=3", "UPDATE PODT SET SN=3 Where PONO='O''1' AND SN=4",
      "UPDATE PODT SET SN=4 Where PONO='O''1' AND SN=5",
      "Update PODT Set SN=5,NOTES='moved'  Where PONO='O''1' And SN=16"},
     "1:L1 2:L3 3:L4 4:L5 5:moved 6:L6"},
    {"UpdateToAFreeSnTakesIt", Op::Update, 2, 10,
     {"Select * From PODT Where PONO='O''1' AND SN=10",
      "Update PODT Set SN=10,NOTES='moved'  Where PONO='O''1' And SN=2"},
     "1:L1 3:L3 4:L4 5:L5 6:L6 10:moved"},
    {"UpdateInPlace", Op::Update, 4, 4,
     {"Select * From PODT Where PONO='O''1' AND SN=4",
      "Update PODT Set SN=4,NOTES='moved'  Where PONO='O''1' And SN=4"},
     "1:L1 2:L2 3:L3 4:moved 5:L5 6:L6"},
    {"UpdateOfAMissingLineStillShifts", Op::Update, 7, 2,
     {"Select * From PODT Where PONO='O''1' AND SN=2",
      "Select PODT.* FROM PODT Where PODT.PONO='O''1' AND PODT.SN>=2  ORDER BY PODT.SN DESC ",
      "UPDATE PODT SET SN=16 Where PONO='O''1' And SN=7", "UPDATE PODT SET SN=7 Where PONO='O''1' AND SN=6",
      "UPDATE PODT SET SN=6 Where PONO='O''1' AND SN=5", "UPDATE PODT SET SN=5 Where PONO='O''1' AND SN=4",
      "UPDATE PODT SET SN=4 Where PONO='O''1' AND SN=3", "UPDATE PODT SET SN=3 Where PONO='O''1' AND SN=2",
      "Update PODT Set SN=2,NOTES='moved'  Where PONO='O''1' And SN=16"},
     "1:L1 3:L2 4:L3 5:L4 6:L5 7:L6"},
    {"DeleteLine3", Op::Delete, 3, 0,
     {"Select * From PODT where PONO='O''1' And SN=3", "Delete From PODT Where PONO='O''1' AND PODT.SN=3",
      "Select PODT.* FROM PODT Where PODT.PONO='O''1' AND PODT.SN>3  ORDER BY PODT.SN ASC ",
      "UPDATE PODT SET SN=3 Where PONO='O''1' AND SN=4", "UPDATE PODT SET SN=4 Where PONO='O''1' AND SN=5",
      "UPDATE PODT SET SN=5 Where PONO='O''1' AND SN=6"},
     "1:L1 2:L2 3:L4 4:L5 5:L6"},
    {"DeleteOfAMissingLine", Op::Delete, 9, 0, {"Select * From PODT where PONO='O''1' And SN=9"},
     "1:L1 2:L2 3:L3 4:L4 5:L5 6:L6"},
    {"InsertAtATakenSn", Op::Insert, 3, 3,
     {"Select TOP 1 * From PODT", "Select * From PODT where PONO='O''1' And SN=3",
      "Select PODT.* FROM PODT Where PODT.PONO='O''1' AND PODT.SN>=3  ORDER BY PODT.SN DESC ",
      "UPDATE PODT SET SN=7 Where PONO='O''1' AND SN=6", "UPDATE PODT SET SN=6 Where PONO='O''1' AND SN=5",
      "UPDATE PODT SET SN=5 Where PONO='O''1' AND SN=4", "UPDATE PODT SET SN=4 Where PONO='O''1' AND SN=3",
      "Insert Into PODT (PONO,SN,PARTNO,NOTES) Values('O''1',3,'P1','new')"},
     "1:L1 2:L2 3:new 4:L3 5:L4 6:L5 7:L6"},
    {"InsertAtAFreeSn", Op::Insert, 9, 9,
     {"Select TOP 1 * From PODT", "Select * From PODT where PONO='O''1' And SN=9",
      "Insert Into PODT (PONO,SN,PARTNO,NOTES) Values('O''1',9,'P1','new')"},
     "1:L1 2:L2 3:L3 4:L4 5:L5 6:L6 9:new"},
};

class PoDetail : public PurchasingDb {
 protected:
  void SetUp() override {
    PurchasingDb::SetUp();
    // The part check of Insert needs P1. Reset rewrites PODT alone, so adding the part once for
    // each test is enough.
    Part("P1");
  }
  // Each line's notes carry its first number, L1 to L6, so after a renumbering the notes tell
  // which line went where. The lines of PO2 use the same numbers and would show a statement that
  // forgot the order number.
  void Reset() {
    Sql("Delete From PODT");
    for (int sn = 1; sn <= 6; ++sn) Line("O'1", sn);
    for (int sn = 1; sn <= 3; ++sn) Line("PO2", sn);
  }
  // The arguments are local to the helper; a test that looks at what the call left in them builds
  // its own Args.
  float Update(const ObjectPtr& o, const std::string& po, int sn, std::shared_ptr<Collection> n,
               std::shared_ptr<Collection> v) {
    Args a{Variant(po), Variant(int32_t{sn}), Variant(n), Variant(v)};
    return o->Call("Update", a).ToSingle();
  }
  // The part is passed twice by the tests, as an argument and as the PARTNO item of the
  // collections, and both carry the same number.
  float Insert(const ObjectPtr& o, const std::string& po, int sn, const std::string& part,
               std::shared_ptr<Collection> n, std::shared_ptr<Collection> v) {
    Args a{Variant(po), Variant(int32_t{sn}), Variant(part), Variant(n), Variant(v)};
    return o->Call("Insert", a).ToSingle();
  }
  float Delete(const ObjectPtr& o, const std::string& po, int sn) {
    Args a{Variant(po), Variant(int32_t{sn})};
    return o->Call("Delete", a).ToSingle();
  }
};

TEST_P(PoDetail, RenumberingStatements) {
  // One object serves all cases, so this also checks that nothing left from one call disturbs the
  // next.
  auto o = Make("Ardune.CPODETAIL");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The lines are rewritten before the recorder exists, so the statements of Reset cannot mix
    // with those of the call.
    Reset();
    data::StatementRecorder rec;
    // Starting from 0 makes a case whose operation is not handled below fail the check for 100.
    float result = 0;
    switch (c.op) {
      case Op::Update:
        result = Update(o, "O'1", c.sn, Names({"SN", "NOTES"}), Values({Variant(c.new_sn), Variant("moved")}));
        break;
      case Op::Insert:
        result = Insert(o, "O'1", c.sn, "P1", Names({"PONO", "SN", "PARTNO", "NOTES"}),
                        Values({Variant("O'1"), Variant(c.new_sn), Variant("P1"), Variant("new")}));
        break;
      case Op::Delete:
        result = Delete(o, "O'1", c.sn);
        break;
    }
    EXPECT_EQ(result, 100);
    EXPECT_EQ(Err(o), 0);
    // Whole texts are compared, double blanks and the mixed capitals of the keywords included, so
    // tidying a statement in the class means changing the table above.
    EXPECT_EQ(Naming(rec, "PODT"), c.statements);
    EXPECT_EQ(Lines("O'1"), c.after);
    EXPECT_EQ(Lines("PO2"), "1:L1 2:L2 3:L3");
  }
}

TEST_P(PoDetail, OwnerRuleTestsTheLineConcerned) {
  // Line 1 is u3's, line 2 u1's, in both orders of adding them.
  for (bool mine_first : {true, false}) {
    SCOPED_TRACE(mine_first ? "u3's line added first" : "u3's line added last");
    Sql("Delete From PODT");
    if (mine_first) {
      Line("O'1", 1, "P1", " u3");
      Line("O'1", 2, "P1", "u1");
    } else {
      Line("O'1", 2, "P1", "u1");
      Line("O'1", 1, "P1", " u3");
    }
    auto o = Make("Ardune.CPODETAIL", "u3");
    data::StatementRecorder rec;
    // The names hold no SN, so these updates change the line where it stands and no shift is
    // involved.
    EXPECT_EQ(Update(o, "O'1", 2, Names({"NOTES"}), Values({Variant("x")})), 0);
    EXPECT_EQ(Err(o), 10000016);
    EXPECT_EQ(Update(o, "O'1", 1, Names({"NOTES"}), Values({Variant("mine")})), 100);
    EXPECT_EQ(Err(o), 0);
    // Each lookup names both the order and the line. The refused Update makes one as well, since
    // the lookup is what refuses it.
    EXPECT_EQ(Naming(rec, "ADDBY"), (std::vector<std::string>{"Select ADDBY from PODT WHERE PONO='O''1' AND SN=2 ",
                                                               "Select ADDBY from PODT WHERE PONO='O''1' AND SN=1 "}));
    EXPECT_EQ(Delete(o, "O'1", 2), 0);
    EXPECT_EQ(Err(o), 10000016);
    EXPECT_EQ(Lines("O'1"), "1:mine 2:L2");
    // The order number is trimmed for the statements, not for the caller.
    Args trimmed{Variant(" O'1 "), Variant(int32_t{1})};
    EXPECT_EQ(o->Call("Delete", trimmed).ToSingle(), 100);
    EXPECT_EQ(trimmed.values[0].ToString(), " O'1 ");
    EXPECT_EQ(Lines("O'1"), "1:L2");
    // A line that does not exist passes the owner rule.
    EXPECT_EQ(Delete(o, "O'1", 5), 100);
  }
}

TEST_P(PoDetail, BadInputWritesNothing) {
  Reset();
  auto o = Make("Ardune.CPODETAIL");
  // The cases run one after another without a Reset between them, so each also relies on the
  // earlier ones having written nothing.
  struct Case {
    const char* name;
    std::function<float()> call;
    // 94 and 13 are the Visual Basic run-time errors for an invalid use of Null and a type
    // mismatch. 0 means that some error is expected but its number is not fixed.
    float err;
    const char* text;  // nullptr: not checked
  } cases[] = {
      {"Null SN item", [&] { return Update(o, "O'1", 2, Names({"SN"}), Values({Variant::Null()})); }, 94, nullptr},
      {"text SN item", [&] { return Update(o, "O'1", 2, Names({"SN"}), Values({Variant("two")})); }, 13, nullptr},
      {"counts differ", [&] { return Update(o, "O'1", 2, Names({"SN", "NOTES"}), Values({Variant(3)})); },
       10000002, "Fields not match FieldValues!"},
      {"unknown part",
       [&] {
         return Insert(o, "O'1", 2, "NOPE", Names({"PONO", "SN", "PARTNO"}),
                       Values({Variant("O'1"), Variant(2), Variant("NOPE")}));
       },
       10000025, "Void Part_No."},
      // The new line collides with line 1, which the shift leaves in place:
      // the shift is rolled back with it.
      {"insert fails after the shift",
       [&] {
         return Insert(o, "O'1", 3, "P1", Names({"PONO", "SN", "PARTNO"}),
                       Values({Variant("O'1"), Variant(1), Variant("P1")}));
       },
       0, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), 0);
    // The failing insert reports the database's own error, so for it the test asks only for a
    // number other than 0.
    if (c.err) EXPECT_EQ(Err(o), c.err);
    else EXPECT_NE(Err(o), 0);
    if (c.text) { EXPECT_EQ(Desc(o), c.text); }
    // For the last case this is the check of the rollback: a shift that had stayed would show as
    // 4:L3 to 7:L6.
    EXPECT_EQ(Lines("O'1"), "1:L1 2:L2 3:L3 4:L4 5:L5 6:L6");
  }
  auto nobody = Make("Ardune.CPODETAIL", "u2");
  EXPECT_EQ(Delete(nobody, "O'1", 1), 0);
  EXPECT_EQ(Err(nobody), 10000016);
}

TEST_P(PoDetail, ReadJoinsThePart) {
  Line("O'1", 1);
  // No PARTS row exists for GONE. Read uses an inner join, so this line drops out of the result
  // and is reported as not found, although it is in PODT.
  Line("O'1", 2, "GONE");
  auto o = Make("Ardune.CPODETAIL");
  auto names = Names({"KEEP"});
  auto values = Values({Variant(0)});
  Args a{Variant("O'1"), Variant(int32_t{1}), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", a).ToSingle(), 100);
  EXPECT_EQ(Err(o), 0);
  // One item of the caller, twelve columns of PODT and five of PARTS. ASSERT stops here on a wrong
  // count, because the positions below depend on it.
  ASSERT_EQ(names->Count(), 1 + 12 + 5);  // appended after the caller's item
  EXPECT_EQ(names->Item(Variant(2)).ToString(), "PONO");
  // Position 14 is the first part column: 1 + 12 + 1. Position 18, checked next, is the last one,
  // UNITNM.
  EXPECT_EQ(names->Item(Variant(14)).ToString(), "PARTNM");
  EXPECT_EQ(values->Item(Variant(18)).ToString(), "PCS");
  Args missing{Variant("O'1"), Variant(int32_t{2}), Variant(Collection::New()), Variant(Collection::New())};
  EXPECT_EQ(o->Call("Read", missing).ToSingle(), 100);
  EXPECT_EQ(Err(o), 10000003);
}

// The statements of Read and of Insert's part check, on keys with quotes.
TEST_P(PoDetail, ReadAndPartCheckStatements) {
  Part("P'2");
  auto o = Make("Ardune.CPODETAIL");
  data::StatementRecorder rec;
  Args read{Variant("O'1"), Variant(int32_t{4}), Variant(Collection::New()), Variant(Collection::New())};
  EXPECT_EQ(o->Call("Read", read).ToSingle(), 100);
  EXPECT_EQ(Insert(o, "O'1", 1, "P'2", Names({"PONO", "SN", "PARTNO"}),
                   Values({Variant("O'1"), Variant(1), Variant("P'2")})),
            100);
  // The filter PARTS leaves out the insert itself, which names PARTNO but not the table. What
  // remains is Read's join and the lookup of the part.
  EXPECT_EQ(Naming(rec, "PARTS"),
            (std::vector<std::string>{"Select PODT.*,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.COLORNO,PARTS.COLORNM,"
                                      "PARTS.UNITNM  From PODT INNER JOIN PARTS ON PODT.PARTNO=PARTS.PARTNO WHERE "
                                      "PODT.PONO='O''1' AND PODT.SN=4",
                                      "Select PARTNO from PARTS WHERE PARTS.PARTNO='P''2'"}));
}

INSTANTIATE_TEST_SUITE_P(Db, PoDetail, test::Backends(), test::BackendName);

}  // namespace
}  // namespace purchasing_test
