// Week-years and planners as a client drives them: the week-year's
// recordset Read, the statements its Update and Insert write value by value,
// the client's column names checked, the guarded Delete; the planner list's
// new collections and refused inserts.
#include <gtest/gtest.h>

#include "schedule_db.h"

namespace schedule_test {
namespace {

// Drives the week-year and planner objects by their registered names, as a client would, and
// checks the result, the error number, the statements run and the rows left. A result of 100 means
// the call went through, even for a read that found nothing, so the error number has to be read as
// well; a refusal gives 0. Starting rows are written by plain SQL and so owe nothing to the
// objects under test. Rights belong to the user an object is made for, so the rights tests make a
// new object after a grant changes.
class WeekSet : public ScheduleDb {
 protected:
  // NOTES gets 'n' so that a later count can tell untouched rows, and ADDBY is the owner that the
  // rights tests set against the calling user.
  void Row(const std::string& wk, const std::string& addby = "u1") {
    Sql("Insert Into PWEEKSET (WKYEAR, WEEKS, NOTES, ADDBY) Values (" + vb::Quote(wk) + ", 52, 'n', " +
        vb::Quote(addby) + ")");
  }
};

TEST_P(WeekSet, ReadHandsBackADisconnectedRecordset) {
  auto o = Make("Gantor.CPWEEKSET");
  Args empty{Variant("2024"), Variant(), Variant(true)};
  // An empty table still gives 100; 10000003 is what says that nothing was found.
  EXPECT_EQ(Call(o, "Read", empty), 100);
  EXPECT_EQ(Err(o), 10000003);
  EXPECT_TRUE(empty.values[1].IsEmpty());  // left as passed
  Row("2023");
  Row("2025");
  Row("2024");
  // The true third argument asks for the latest week-year whatever the key is, so "keep" needs no
  // matching row. The rows went in as 2023, 2025, 2024, so the expected 2025 is neither the first
  // nor the last one inserted.
  Args top{Variant("keep"), Variant(), Variant(true)};
  EXPECT_EQ(Call(o, "Read", top), 100);
  EXPECT_EQ(top.values[0].ToString(), "keep");
  // The cast gives a null pointer for an object of another type, and the ASSERT then ends the test
  // before rs is used.
  auto rs = std::dynamic_pointer_cast<data::Recordset>(top.values[1].ToObject());
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Field("WKYEAR").Value().ToString(), "2025");
  EXPECT_FALSE(rs->ActiveConnection());
  // Without the third argument the key selects the row.
  Args one{Variant("2023"), Variant()};
  EXPECT_EQ(Call(o, "Read", one), 100);
  auto rs1 = std::dynamic_pointer_cast<data::Recordset>(one.values[1].ToObject());
  EXPECT_EQ(Rows(*rs1).substr(0, 8), "2023|52|");
}

TEST_P(WeekSet, UpdateAndInsertWriteEachValueByItsType) {
  // The kind is put into SystemDatabase and decides the date literal: 2024-01-01 becomes
  // #2024/01/01# for MSACCESS but '2024/01/01' for MSSQLSERVER or an empty kind. Numbers go in
  // bare, texts are quoted with inner quotes doubled, an empty Variant becomes '' and a Null the
  // bare word.
  struct Case {
    const char* kind;
    const char* column;
    Variant value;
    const char* update;  // what follows the name in the Update
    const char* insert;  // the value in the Insert
  } cases[] = {
      {"MSACCESS", "WEEKS", Variant(int16_t(53)), "=53", "53"},
      {"MSACCESS", "WEEKS", Variant(int32_t(52)), "=52", "52"},
      {"MSACCESS", "WEEKS", Variant(51.0), "=51", "51"},
      {"MSACCESS", "NOTES", Variant("2024"), "='2024'", "'2024'"},          // digits stay a text
      {"MSACCESS", "STARTDT", Variant("2024-01-01"), "=#2024/01/01#", "#2024/01/01#"},
      {"MSSQLSERVER", "STARTDT", Variant("2024/1/1"), "='2024/01/01'", "'2024/01/01'"},
      {"", "STARTDT", D(2024, 1, 1), "='2024/01/01'", "'2024/01/01'"},
      {"MSACCESS", "NOTES", Variant(), "=''", "''"},
      {"MSACCESS", "NOTES", Variant::Null(), "=Null", "Null"},
      {"MSACCESS", "NOTES", Variant("O'Neil"), "='O''Neil'", "'O''Neil'"},
      {"MSACCESS", "NOTES", Variant(true), "='True'", "'True'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.column + " " + c.update);
    // Each case needs W1 alone in the table, because the Insert below adds W2 and the next case
    // would meet it as an existing key.
    Sql("Delete From PWEEKSET");
    Row("W1");
    auto o = Make("Gantor.CPWEEKSET");
    o->Let("SystemDatabase", Variant(c.kind));
    // ADDBY goes along as a second column to show the comma between assignments; its value u1
    // leaves the row with the owner it had.
    auto up = Trace(o, "Update", {Variant("W1"), Variant(Names({c.column, "ADDBY"})), Variant(Values({c.value, Variant("u1")}))});
    EXPECT_EQ(up.result, 100) << Desc(o);
    // The last recorded text is the Update itself, and the match is exact down to the two spaces
    // before Where.
    EXPECT_EQ(up.texts.back(),
              std::string("Update PWEEKSET Set ") + c.column + c.update + ",ADDBY='u1'  Where [WKYEAR]='W1'");
    auto ins = Trace(o, "Insert", {Variant("W2"), Variant(Names({"WKYEAR", c.column})), Variant(Values({Variant("W2"), c.value}))});
    EXPECT_EQ(ins.result, 100) << Desc(o);
    EXPECT_TRUE(Ran(ins.texts, "Select * From PWEEKSET where [WKYEAR]='W2'"));
    EXPECT_EQ(ins.texts.back(), std::string("Insert Into PWEEKSET (WKYEAR,") + c.column + ") Values('W2'," + c.insert + ")");
    EXPECT_EQ(Count("PWEEKSET"), 2);
  }
  // The week-years the client writes read back as written.
  EXPECT_EQ(Scalar("Select NOTES From PWEEKSET Where WKYEAR='W1'").ToString(), "True");
}

TEST_P(WeekSet, ClientColumnNamesAreChecked) {
  Row("W1");
  Row("W2");
  auto o = Make("Gantor.CPWEEKSET");
  // A name that would end the statement early rewrote every row.
  EXPECT_EQ(Do(o, "Update", {Variant("W1"), Variant(Names({"NOTES='x' --"})), Variant(Values({Variant("y")}))}), 0);
  EXPECT_EQ(Err(o), -2147217900);
  // The name's comment mark would have cut off the Where and set both rows to 'x'; two rows still
  // holding 'n' show that it did not run.
  EXPECT_EQ(Count("PWEEKSET", "NOTES='n'"), 2);
  // This name closes the column list itself and goes on with its own Select, so the real value
  // list would fall behind the comment mark.
  EXPECT_EQ(Do(o, "Insert", {Variant("W3"), Variant(Names({"WKYEAR) Select 'a' --"})), Variant(Values({Variant("W3")}))}), 0);
  EXPECT_EQ(Err(o), -2147217900);
  EXPECT_EQ(Count("PWEEKSET"), 2);
  // A well-formed name of no column meets the database's own error.
  EXPECT_EQ(Do(o, "Update", {Variant("W1"), Variant(Names({"NOSUCH"})), Variant(Values({Variant("y")}))}), 0);
  EXPECT_NE(Err(o), 0);
}

TEST_P(WeekSet, RightsAndTheGuardedDelete) {
  // u3 owns W1 and u1 owns W2. The owner-only grant to H3, the rights key of u3, therefore lets
  // the first update through and refuses the second.
  Row("W1", "u3");
  Row("W2", "u1");
  Grant("H3", "MPTRN11", kOwnerOnly);
  auto owner = Make("Gantor.CPWEEKSET", "u3");
  EXPECT_EQ(Do(owner, "Update", {Variant("W1"), Variant(Names({"WEEKS"})), Variant(Values({Variant(1)}))}), 100);
  EXPECT_EQ(Do(owner, "Update", {Variant("W2"), Variant(Names({"WEEKS"})), Variant(Values({Variant(1)}))}), 0);
  EXPECT_EQ(Err(owner), 10000016);
  // Insert refusals report what the rights check left.
  Sql("Delete From POWERDT Where HDUSERID='H3'");
  Grant("H3", "MPTRN11", "10100000");
  auto weak = Make("Gantor.CPWEEKSET", "u3");
  EXPECT_EQ(Do(weak, "Insert", {Variant("W9"), Variant(Names({"WKYEAR"})), Variant(Values({Variant("W9")}))}), 0);
  // A refusal can leave error 0 and an empty text, so a client has to test the result and not the
  // error number alone.
  EXPECT_EQ(Err(weak), 0);
  EXPECT_EQ(Desc(weak), "");
  // Nothing is granted to u2 in this test, and that refusal does carry an error number.
  auto nobody = Make("Gantor.CPWEEKSET", "u2");
  EXPECT_EQ(Do(nobody, "Insert", {Variant("W9"), Variant(Names({"WKYEAR"})), Variant(Values({Variant("W9")}))}), 0);
  EXPECT_EQ(Err(nobody), 10000016);
  auto o = Make("Gantor.CPWEEKSET");  // u1 again
  EXPECT_EQ(Do(o, "Insert", {Variant("W1"), Variant(Names({"WKYEAR"})), Variant(Values({Variant("W1")}))}), 0);
  EXPECT_EQ(Err(o), 10000004);

  // Delete trims the caller's variable, also when it refuses.
  Sql("Insert Into MOHD (WKYEAR) Values ('W1')");
  // The MOHD row just written uses W1, so the delete is refused and the week-year stays.
  Args used{Variant("  W1 ")};
  EXPECT_EQ(Call(o, "Delete", used), 0);
  EXPECT_EQ(Err(o), 10000108);
  EXPECT_EQ(used.values[0].ToString(), "W1");
  EXPECT_EQ(Count("PWEEKSET", "WKYEAR='W1'"), 1);
  Args free{Variant(" W2")};
  // Recording starts after the refused call, so the texts belong to the W2 delete; both carry the
  // trimmed key.
  data::StatementRecorder rec;
  EXPECT_EQ(Call(o, "Delete", free), 100);
  EXPECT_EQ(free.values[0].ToString(), "W2");
  EXPECT_TRUE(Ran(rec.texts(), "Select top 1 * from MOHD WHERE WKYEAR='W2'"));
  EXPECT_TRUE(Ran(rec.texts(), "Delete From PWEEKSET Where WKYEAR='W2'"));
  EXPECT_EQ(Count("PWEEKSET", "WKYEAR='W2'"), 0);
  // Deleting a key that does not exist counts as success.
  EXPECT_EQ(Do(o, "Delete", {Variant("NONE")}), 100);
}

TEST_P(WeekSet, PlannersReadIntoNewCollectionsAndRefusedInserts) {
  Sql("Insert Into PLANNERS (PLANNERNO, ADDBY) Values ('PL1', 'u3')");
  Sql("Insert Into PLANNERS (PLANNERNO, ADDBY) Values ('PL2', 'u1')");
  auto o = Make("Gantor.CPlanners");
  // The test keeps its own pointer to this collection, to tell later whether Read replaced the
  // argument or filled the old object.
  auto names = Names({"OLD"});
  Args miss{Variant("NONE"), Variant(names), Variant(Values({Variant(1)}))};
  EXPECT_EQ(Call(o, "Read", miss), 100);
  EXPECT_EQ(Err(o), 10000003);
  // A read that finds nothing leaves the caller's collection in place.
  EXPECT_EQ(AsCollection(miss.values[1]), names);
  Args hit{Variant("PL1"), Variant(names), Variant(Values({Variant(1)}))};
  EXPECT_EQ(Call(o, "Read", hit), 100);
  EXPECT_NE(AsCollection(hit.values[1]), names);
  EXPECT_EQ(AsCollection(hit.values[1])->Count(), 5);
  // The old collection still holds its one name, so anyone else sharing it sees no change.
  EXPECT_EQ(names->Count(), 1);

  Grant("H3", "MPS091PLAN", kOwnerOnly);
  auto owner = Make("Gantor.CPlanners", "u3");
  EXPECT_EQ(Do(owner, "Update", {Variant("PL1"), Variant(Names({"EDITBY"})), Variant(Values({Variant("x")}))}), 100);
  EXPECT_EQ(Do(owner, "Update", {Variant("PL2"), Variant(Names({"EDITBY"})), Variant(Values({Variant("x")}))}), 0);
  EXPECT_EQ(Err(owner), 10000016);
  // Delete follows the same owner rule as Update: PL2 belongs to u1 and stays, PL1 belongs to u3
  // and goes.
  EXPECT_EQ(Do(owner, "Delete", {Variant("PL2")}), 0);
  EXPECT_EQ(Do(owner, "Delete", {Variant("PL1")}), 100);
  EXPECT_EQ(Count("PLANNERS"), 1);
  auto nobody = Make("Gantor.CPlanners", "u2");
  EXPECT_EQ(Do(nobody, "Insert", {Variant("PL3"), Variant(Names({"PLANNERNO"})), Variant(Values({Variant("PL3")}))}), 0);
  EXPECT_EQ(Err(nobody), 10000016);
  Sql("Delete From POWERDT Where HDUSERID='H3'");
  // This row exists but lacks the insert right, which again gives result 0 with error 0, unlike u2
  // above, who has no row.
  Grant("H3", "MPS091PLAN", "00100000");
  auto weak = Make("Gantor.CPlanners", "u3");
  EXPECT_EQ(Do(weak, "Insert", {Variant("PL3"), Variant(Names({"PLANNERNO"})), Variant(Values({Variant("PL3")}))}), 0);
  EXPECT_EQ(Err(weak), 0);
  // (Each object's first call makes the shared rights object its user's.)
  o = Make("Gantor.CPlanners");
  auto ins = Trace(o, "Insert", {Variant("PL3"), Variant(Names({"PLANNERNO"})), Variant(Values({Variant("PL3")}))});
  EXPECT_EQ(ins.result, 100);
  EXPECT_TRUE(Ran(ins.texts, "Select top 1 * From PLANNERS where PLANNERNO='PL3'"));
  // Delete keeps its key as given.
  EXPECT_EQ(Do(o, "Delete", {Variant(" PL3")}), 100);
  // The leading space matches no planner, so the call gives 100 and PL3 remains; the week-year
  // Delete would have trimmed the key.
  EXPECT_EQ(Count("PLANNERS", "PLANNERNO='PL3'"), 1);
}

TEST_P(WeekSet, ToolClassIsRegisteredWithoutMembers) {
  auto o = CreateObject("Gantor.CPToolASS");
  ASSERT_TRUE(o);
  try {
    o->Get("ErrNumber");
    // Without this line the test would pass silently if the member call did not throw.
    ADD_FAILURE() << "a member answered";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 438);
  }
}

// Runs each test above once per backend; without it the TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(Db, WeekSet, test::Backends(), test::BackendName);

}  // namespace
}  // namespace schedule_test
