// The transaction header and the shipment note: Read of a shipment with its
// note, Insert copying another transaction's lines (Null numbers written as
// Null), Delete taking lines and note along in one transaction, and the
// closed-period check.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "erp/data/trace.h"
#include "stock_db.h"

namespace stock_test {
namespace {

// Checks how CTranHead and CStkShipNote keep a transaction's header, its lines and its shipment
// note together. Rows are written directly, one member is called, and the result, the error number
// and the tables are compared. Result and error are separate signals: Read returns 100 even
// without a row, so the error number has to be looked at as well. Insert and Delete reach into the
// line table, so their tests also count rows there and, for Insert, force a failure halfway.
class HeadTest : public StockDb {};

// The type passed to Read decides whether the note is added, not the type stored in the header: S1
// is a shipment, yet read as STK010POREV it gets no FEEDBACK. The type is compared without regard
// to case.
TEST_P(HeadTest, ReadAddsTheNoteOfAShipmentOnly) {
  Head("S1", "STK030SHIP", "2026/01/05");
  Sql("Insert Into STKSHIPNOTE (TRANNO, NOTES, ADDBY) Values ('S1', 'arrived wet', 'u1')");
  struct Case {
    const char* tranno;
    const char* type;
    bool feedback;
    const char* last;  // the last value handed back, or "" for none
  } cases[] = {{"S1", "STK030SHIP", true, "arrived wet"},
               {"S1", "stk030Ship", true, "arrived wet"},
               {"S1", "STK010POREV", false, "u1"},  // no FEEDBACK column: the row ends with the audit columns
               {"NONE", "STK030SHIP", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tranno) + " " + c.type);
    auto o = MakeStock("CTranHead");
    Variant names(Names({"old"})), values(Values({Variant("x")}));
    Args a{Variant(c.tranno), Variant(c.type), names, values};
    EXPECT_EQ(o->Call("Read", a).ToDouble(), 100);
    // Read replaces the arguments, so the results are taken from a.values; the variants built
    // above still hold the stale "old" and "x" collections.
    auto n = AsCollection(a.values[2]);
    auto v = AsCollection(a.values[3]);
    EXPECT_NE(n.get(), AsCollection(names).get());  // new collections, also without a row
    if (std::string(c.tranno) == "NONE") {
      EXPECT_EQ(Err(o), 10000003);
      EXPECT_EQ(n->Count(), 0);
      // Without a row both collections are empty, so there is no last item for the checks below.
      continue;
    }
    EXPECT_EQ(n->Item(Variant(n->Count())).ToString() == "FEEDBACK", c.feedback);
    if (c.feedback) { EXPECT_EQ(v->Item(Variant(v->Count())).ToString(), c.last); }
  }
}

TEST_P(HeadTest, ReadOfAShipmentWithoutNoteHandsBackNull) {
  Head("S2", "STK030SHIP", "2026/01/05");
  auto o = MakeStock("CTranHead");
  Args a{Variant("S2"), Variant("STK030SHIP"), Variant(Names({})), Variant(Values({}))};
  o->Call("Read", a);
  auto v = AsCollection(a.values[3]);
  // FEEDBACK is the last column of a shipment, as the test above shows. Null tells a shipment
  // without a note from one whose note is empty.
  EXPECT_TRUE(v->Item(Variant(v->Count())).IsNull());
}

TEST_P(HeadTest, InsertCopiesLinesWritingNullForNullNumbers) {
  // Line never writes VQTY, so the first line has one Null number among filled ones; in the second
  // line every number, SN included, is Null.
  Head("SRC", "STK020MISS", "2026/01/05");
  Line("SRC", "MO1", 1, "P1", -4, 2.5, "first");
  Sql("Insert Into STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, QTY, VQTY, UPRICE) Values ('SRC','MO1',Null,'P2',Null,"
      "Null,Null)");
  auto o = MakeStock("CTranHead");
  data::StatementRecorder rec;
  Variant r = o->Call("Insert", {Variant("NEW"), Variant("STK020MISS"), Variant(Names({"TRANNO", "TRANTYPE", "ADDBY"})),
                                 Variant(Values({Variant("NEW"), Variant("STK020MISS"), Variant("clerk")})),
                                 Variant("SRC")});
  ASSERT_EQ(r.ToDouble(), 100) << Desc(o);
  // The copy statements as written, the stamp always with its time.
  const std::regex stamp("'[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'");
  // The stamps change with each run, so they are replaced by <now>. The pattern demands a time of
  // day: a stamp with the date alone would stay as it is and fail the comparison.
  std::vector<std::string> copies;
  for (const auto& t : rec.texts())
    if (t.rfind("INSERT INTO STKTRANDT(", 0) == 0) copies.push_back(std::regex_replace(t, stamp, "<now>"));
  const std::string head =
      "INSERT INTO STKTRANDT(TRANNO,REFERENCE,SN,PARTNO,REFPARTNO,MONO,QTY,VQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT) "
      "VALUES('NEW','MO1',";
  ASSERT_EQ(copies.size(), 2u);
  // The order in which the lines are copied is not part of the test. Sorted as text, "1," comes
  // before "Null,", which fixes the indexes used below.
  std::sort(copies.begin(), copies.end());
  // Null numbers are written as the word Null, while text columns that were never filled come out
  // as ''. The adder given for the header becomes both ADDBY and EDITBY of each copied line, in
  // place of the source's u1.
  EXPECT_EQ(copies[0], head + "1,'P1','','',-4,Null,2.5,'first','clerk',<now>,'clerk',<now>)");
  EXPECT_EQ(copies[1], head + "Null,'P2','','',Null,Null,Null,'','clerk',<now>,'clerk',<now>)");
  EXPECT_EQ(Rows("Select TRANNO, REFERENCE, SN, PARTNO, QTY, VQTY, UPRICE, NOTES, ADDBY, EDITBY From STKTRANDT Where "
                 "TRANNO='NEW' Order By PARTNO"),
            "NEW|MO1|1|P1|-4|NULL|2.5|first|clerk|clerk\n"
            "NEW|MO1|NULL|P2|NULL|NULL|NULL||clerk|clerk\n");
  // The stamps cannot be compared by value, so only their presence is checked in the table.
  EXPECT_EQ(Count("STKTRANDT", "TRANNO='NEW' And ADDDT Is Not Null And EDITDT Is Not Null"), 2);
  EXPECT_EQ(Count("STKTRANHD", "TRANNO='NEW'"), 1);
}

TEST_P(HeadTest, InsertWithoutAdderOrLinesAndItsRefusals) {
  Head("EMPTY", "STK020MISS", "2026/01/05");
  Head("OLD", "STK020MISS", "2026/01/05");
  Line("OLD", "MO1", 1, "P1", -1);
  // Copying from a header without lines still succeeds, with 0 lines. An existing number is
  // refused and keeps its single line; u2 has no rights, so nothing is written under A3.
  struct Case {
    const char* user;
    const char* tranno;
    const char* copy;
    double result;
    float err;
    int lines;
  } cases[] = {{"u1", "A1", "EMPTY", 100, 0, 0},
               {"u1", "A2", "OLD", 100, 0, 1},
               {"u1", "OLD", "", 0, 10000004, 1},
               {"u2", "A3", "OLD", 0, 10000016, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tranno);
    auto o = MakeStock("CTranHead", c.user);
    Variant r = o->Call("Insert", {Variant(c.tranno), Variant("STK020MISS"), Variant(Names({"TRANNO"})),
                                   Variant(Values({Variant(c.tranno)})), Variant(c.copy)});
    EXPECT_EQ(r.ToDouble(), c.result);
    EXPECT_EQ(Err(o), c.err);
    EXPECT_EQ(Count("STKTRANDT", std::string("TRANNO='") + c.tranno + "'"), c.lines);
  }
  // No ADDBY was among the header's values, so the copied line gets an empty adder; the calling
  // user u1 is not put in its place.
  EXPECT_EQ(Scalar("Select ADDBY From STKTRANDT Where TRANNO='A2'").ToString(), "");
}

TEST_P(HeadTest, AFailedCopyLeavesNeitherHeaderNorLines) {
  Head("SRC", "STK020MISS", "2026/01/05");
  Line("SRC", "MO1", 1, "P1", -4);
  Line("SRC", "MO1", 2, "P2", -4);
  // The second copied line breaks a constraint that the first one passes.
  Sql("Insert Into STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, ADDBY) Values ('OTHER', 'MO1', 9, 'P2', 'clerk')");
  // The index covers adder and part. SRC's own lines carry u1 and do not collide; the copies carry
  // clerk, so P1 is accepted and P2 meets the row of OTHER.
  Sql("Create Unique Index STKTRANDT_ONE On STKTRANDT (ADDBY, PARTNO)");
  auto o = MakeStock("CTranHead");
  Variant r = o->Call("Insert", {Variant("NEW"), Variant("STK020MISS"), Variant(Names({"TRANNO", "ADDBY"})),
                                 Variant(Values({Variant("NEW"), Variant("clerk")})), Variant("SRC")});
  EXPECT_EQ(r.ToDouble(), 0);
  EXPECT_EQ(Count("STKTRANDT", "TRANNO='SRC'"), 2);
  EXPECT_NE(Err(o), 0);
  // The header was to be inserted together with the lines, so a failed line has to take the header
  // and the P1 copy back with it.
  EXPECT_EQ(Count("STKTRANHD", "TRANNO='NEW'"), 0);
  EXPECT_EQ(Count("STKTRANDT", "TRANNO='NEW'"), 0);
}

TEST_P(HeadTest, DeleteTakesLinesAndNoteAlong) {
  Head("S1", "STK030SHIP", "2026/01/05");
  Line("S1", "CO1", 1, "P1", -2);
  Line("NOHEAD", "CO1", 1, "P1", -2);
  Sql("Insert Into STKSHIPNOTE (TRANNO, NOTES) Values ('S1', 'n')");
  Sql("Insert Into STKSHIPNOTE (TRANNO, NOTES) Values ('NOHEAD', 'n')");
  auto o = MakeStock("CTranHead");
  data::StatementRecorder rec;
  EXPECT_EQ(o->Call("Delete", {Variant("S1"), Variant("STK030SHIP")}).ToDouble(), 100);
  // A missing header is no error: lines and note filed under the number are still removed, and the
  // result is 100.
  EXPECT_EQ(o->Call("Delete", {Variant("NOHEAD"), Variant("STK030SHIP")}).ToDouble(), 100);
  EXPECT_EQ(Count("STKTRANHD"), 0);
  EXPECT_EQ(Count("STKTRANDT"), 0);
  EXPECT_EQ(Count("STKSHIPNOTE"), 0);
  auto texts = rec.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Delete From STKSHIPNOTE Where TRANNO='S1'"), texts.end());
}

TEST_P(HeadTest, UpdateOwnerRuleOnTheHeaderWhateverTheType) {
  // The adder is stored with spaces around it and must still count as u3, so the owner comparison
  // has to ignore them.
  Head("T1", "STK020MISS", "2026/01/05", "D1", "", 1, " u3 ");
  Head("T2", "STK020MISS", "2026/01/05", "D1", "", 1, "u1");
  Grant("H3", "STK010POREV", "01000000");  // owner only, under another type
  struct Case {
    const char* tranno;
    double result;
  } cases[] = {{"T1", 100}, {"T2", 0}};
  // Both headers are of type STK020MISS, but the call names STK010POREV, the type u3 has a right
  // for. The owner is then read from the header itself: T1 passes and T2, added by u1, is refused.
  for (const auto& c : cases) {
    auto o = MakeStock("CTranHead", "u3");
    Variant r = o->Call("Update", {Variant(c.tranno), Variant("STK010POREV"), Variant(Names({"NOTES"})),
                                   Variant(Values({Variant("edited")})), Variant("")});
    EXPECT_EQ(r.ToDouble(), c.result) << c.tranno;
  }
  EXPECT_EQ(Scalar("Select NOTES From STKTRANHD Where TRANNO='T1'").ToString(), "edited");
  // Head writes no NOTES, so Null shows that the refused update left the row alone.
  EXPECT_TRUE(Scalar("Select NOTES From STKTRANHD Where TRANNO='T2'").IsNull());
}

TEST_P(HeadTest, ValidCloseDtReadsTheDateAsADate) {
  // The period is closed up to and including 2026/01/31.
  Sql("Insert Into STKCLOSEHD (CLOSEDT, STATUSSN) Values (" + DateText("2026/01/31") + ", 1)");
  // The closing day itself and 2026/01/15 are refused, and 2026/02/01 is the first day accepted,
  // as text or as a date value. Text that is not a date gets the same error as a closed date.
  struct Case {
    const char* kind;
    Variant date;
    float err;
  } cases[] = {{"MSSQLSERVER", Variant("2026/01/31"), 10000112},
               {"MSSQLSERVER", Variant("2026/02/01"), 0},
               {"MSACCESS", Variant("#2026/01/15#"), 10000112},
               {"MSSQLSERVER", Variant(vb::MakeDate(2026, 2, 1)), 0},
               {"MSSQLSERVER", Variant("2026/01/31' Or '1'='1"), 10000112},
               {"MSSQLSERVER", Variant("no date"), 10000112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.ToString());
    for (const char* cls : {"CTranHead"}) {
      auto o = MakeStock(cls);
      // This overrides the kind set by MakeStock, so the date written between # signs is tested
      // under MSACCESS.
      o->Let("SystemDatabase", Variant(c.kind));
      data::StatementRecorder rec;
      // The call returns Empty in every case; the outcome is found only in the error properties.
      EXPECT_TRUE(o->Call("ValidCloseDT", {c.date}).IsEmpty());
      EXPECT_EQ(Err(o), c.err);
      if (c.err) { EXPECT_EQ(Desc(o), "The date has  been closed,the date must add!"); }
      // The argument is read as a date first, so its raw text must not turn up in any statement.
      for (const auto& s : rec.texts()) EXPECT_EQ(s.find("Or '1'"), std::string::npos) << s;
    }
  }
}

class NoteTest : public StockDb {};

// One note passes through all four members, so the steps depend on each other: the update and both
// deletes need the row inserted here.
TEST_P(NoteTest, ReadInsertUpdateDeleteOfANote) {
  auto o = MakeStock("CStkShipNote");
  Variant names(Names({"x"})), values(Values({Variant(1)}));
  Args read{Variant("S9"), names, values};
  EXPECT_EQ(o->Call("Read", read).ToDouble(), 100);
  EXPECT_EQ(Err(o), 10000003);
  EXPECT_EQ(AsCollection(read.values[1])->Count(), 0);
  // A note needs no shipment.
  EXPECT_EQ(o->Call("Insert", {Variant("S9"), Variant(Names({"TRANNO", "NOTES", "ADDBY"})),
                               Variant(Values({Variant("S9"), Variant("late"), Variant("u3")}))})
                .ToDouble(),
            100);
  EXPECT_EQ(o->Call("Insert", {Variant("S9"), Variant(Names({"TRANNO"})), Variant(Values({Variant("S9")}))}).ToDouble(),
            0);
  EXPECT_EQ(Err(o), 10000004);
  // The note was inserted by u1's object but names u3 in ADDBY, and that column makes u3 the
  // owner. An owner-only right is therefore enough for the update and the final delete.
  Grant("H3", "STK030SHIPN", "01000000");
  auto owner = MakeStock("CStkShipNote", "u3");
  EXPECT_EQ(owner->Call("Update", {Variant("S9"), Variant(Names({"NOTES"})), Variant(Values({Variant("on time")}))})
                .ToDouble(),
            100);
  EXPECT_EQ(Scalar("Select NOTES From STKSHIPNOTE Where TRANNO='S9'").ToString(), "on time");
  auto other = MakeStock("CStkShipNote", "u2");
  // The refused delete must leave the note in place, or the owner's delete below would have
  // nothing to remove.
  EXPECT_EQ(other->Call("Delete", {Variant("S9")}).ToDouble(), 0);
  // The shared rights object now carries u2's settings: a new object's
  // first call brings u3's back.
  owner = MakeStock("CStkShipNote", "u3");
  EXPECT_EQ(owner->Call("Delete", {Variant("S9")}).ToDouble(), 100) << Desc(owner);
  EXPECT_EQ(Count("STKSHIPNOTE"), 0);
}

// Each fixture class needs its own instantiation; without the second line the note test would not
// run on any backend.
INSTANTIATE_TEST_SUITE_P(Db, HeadTest, test::Backends(), test::BackendName);
INSTANTIATE_TEST_SUITE_P(Db, NoteTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace stock_test
