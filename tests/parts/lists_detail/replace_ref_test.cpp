// Replacement parts of a BOM line and cross-references of a part, driven by
// ProgID: each keeps its mark (ASSMBOM.RPLSTATUS, PARTS.REFSTATUS) in the
// same transaction as its rows, so a failed mark leaves no row behind.
#include <gtest/gtest.h>

#include "lists_db.h"

namespace lists_test {
namespace {

class ReplaceRef : public ListsDb {
 protected:
  void SetUp() override {
    ListsDb::SetUp();
    for (const char* p : {"A", "C", "R1", "R2", "O'NEIL"}) Part(p);
    Line("A", "C");
  }
  static Args RplKeys(const std::string& a, const std::string& m, const std::string& p) {
    return Args{Variant(a), Variant(m), Variant(p)};
  }
  float RplInsert(const ObjectPtr& o, const std::string& a, const std::string& m, const std::string& p,
                  const std::string& addby = "u1") {
    Args args{Variant(a), Variant(m), Variant(p), Variant(Names({"ASSMNO", "MPARTNO", "PARTNO", "ADDBY"})),
              Variant(Values({Variant(a), Variant(m), Variant(p), Variant(addby)}))};
    return o->Call("Insert", args).ToSingle();
  }
  float RplDelete(const ObjectPtr& o, Args& keys) { return o->Call("Delete", keys).ToSingle(); }
  float RefInsert(const ObjectPtr& o, const std::string& p, const std::string& r, const std::string& addby = "u1") {
    Args args{Variant(p), Variant(r), Variant(Names({"PARTNO", "REFNO", "ADDBY"})),
              Variant(Values({Variant(p), Variant(r), Variant(addby)}))};
    return o->Call("Insert", args).ToSingle();
  }
  float RefDelete(const ObjectPtr& o, const std::string& p, const std::string& r) {
    return o->Call("Delete", {Variant(p), Variant(r)}).ToSingle();
  }
  Variant RplMark() { return Scalar("Select RPLSTATUS From ASSMBOM Where ASSMNO='A' And PARTNO='C'"); }
  Variant RefMark(const std::string& part) {
    return Scalar("Select REFSTATUS From PARTS Where PARTNO=" + vb::Quote(part));
  }
};

TEST_P(ReplaceRef, ReplacementMarkFollowsTheRows) {
  auto o = Make("Brisel.CAMBOMRPL");
  EXPECT_EQ(RplInsert(o, "A", "C", "R1"), 100);
  EXPECT_EQ(RplMark().ToString(), "*");
  EXPECT_EQ(RplInsert(o, "A", "C", "R2"), 100);
  EXPECT_EQ(RplMark().ToString(), "*");
  EXPECT_EQ(RplInsert(o, "A", "C", "R2"), 0);
  EXPECT_EQ(Err(o), 10000004);
  EXPECT_EQ(RplInsert(o, "A", "C", "NOPART"), 0);  // the replacement part must exist
  EXPECT_EQ(Err(o), 10000003);
  EXPECT_EQ(Scalar("Select Count(*) From AMBOMRPL").ToLong(), 2);

  // Blanks around the assembly and the replacement part are trimmed and
  // handed back; around the component they stay and match nothing.
  Args blanks = RplKeys(" A ", " C ", " R1 ");
  EXPECT_EQ(RplDelete(o, blanks), 100);
  EXPECT_EQ(blanks.values[0].ToString(), "A");
  EXPECT_EQ(blanks.values[1].ToString(), " C ");
  EXPECT_EQ(blanks.values[2].ToString(), "R1");
  EXPECT_EQ(Scalar("Select Count(*) From AMBOMRPL").ToLong(), 2);
  Args one = RplKeys(" A ", "C", "R1 ");
  EXPECT_EQ(RplDelete(o, one), 100);
  EXPECT_EQ(RplMark().ToString(), "*");  // R2 is left
  Args last = RplKeys("A", "C", "R2");
  EXPECT_EQ(RplDelete(o, last), 100);
  EXPECT_EQ(RplMark(), Variant(""));
  // A delete that finds nothing still clears a mark without rows.
  Sql("Update ASSMBOM Set RPLSTATUS='*'");
  Args none = RplKeys("A", "C", "R9");
  EXPECT_EQ(RplDelete(o, none), 100);
  EXPECT_EQ(RplMark(), Variant(""));
  // A replacement for a BOM line that does not exist is kept; no line changes.
  EXPECT_EQ(RplInsert(o, "A", "NOLINE", "R1"), 100);
  EXPECT_EQ(RplMark(), Variant(""));
  EXPECT_EQ(Scalar("Select Count(*) From ASSMBOM").ToLong(), 1);

  // Keys with a quote match the stored keys in every statement.
  Line("O'NEIL", "C");
  auto mark = [&] { return Scalar("Select RPLSTATUS From ASSMBOM Where ASSMNO='O''NEIL'"); };
  EXPECT_EQ(RplInsert(o, "O'NEIL", "C", "O'NEIL"), 100);
  EXPECT_EQ(mark().ToString(), "*");
  Args upd{Variant("O'NEIL"), Variant("C"), Variant("O'NEIL"), Variant(Names({"NOTES"})),
           Variant(Values({Variant("edited")}))};
  EXPECT_EQ(o->Call("Update", upd).ToSingle(), 100);
  EXPECT_EQ(Scalar("Select NOTES From AMBOMRPL Where ASSMNO='O''NEIL'").ToString(), "edited");
  Args quoted = RplKeys("O'NEIL", "C", "O'NEIL");
  EXPECT_EQ(RplDelete(o, quoted), 100);
  EXPECT_EQ(mark(), Variant(""));
  EXPECT_EQ(Scalar("Select Count(*) From AMBOMRPL Where ASSMNO='O''NEIL'").ToLong(), 0);
}

TEST_P(ReplaceRef, ReferenceMarkFollowsTheRowsOfThePart) {
  auto o = Make("Brisel.CPartRef");
  EXPECT_EQ(RefInsert(o, "O'NEIL", "R1"), 100);
  EXPECT_EQ(RefMark("O'NEIL").ToString(), "*");
  EXPECT_EQ(RefInsert(o, "O'NEIL", "R2"), 100);
  EXPECT_EQ(RefInsert(o, "O'NEIL", "R2"), 0);
  EXPECT_EQ(Err(o), 10000004);
  EXPECT_TRUE(RefMark("R1").IsNull());  // a part that is only referred to is never marked
  EXPECT_EQ(RefInsert(o, "GHOST", "R1"), 100);  // neither part is checked
  EXPECT_EQ(Scalar("Select Count(*) From PARTS Where PARTNO='GHOST'").ToLong(), 0);

  EXPECT_EQ(RefDelete(o, " O'NEIL", "R1"), 100);  // keys are used as passed
  EXPECT_EQ(Scalar("Select Count(*) From PARTREF Where PARTNO='O''NEIL'").ToLong(), 2);
  EXPECT_EQ(RefDelete(o, "O'NEIL", "R1"), 100);
  EXPECT_EQ(RefMark("O'NEIL").ToString(), "*");
  EXPECT_EQ(RefDelete(o, "O'NEIL", "R2"), 100);
  EXPECT_EQ(RefMark("O'NEIL"), Variant(""));
  Sql("Update PARTS Set REFSTATUS='*' Where PARTNO='C'");
  EXPECT_EQ(RefDelete(o, "C", "NONE"), 100);
  EXPECT_EQ(RefMark("C"), Variant(""));
}

TEST_P(ReplaceRef, ReadAppendsTheJoinedColumns) {
  Sql("Insert Into AMBOMRPL (ASSMNO, MPARTNO, PARTNO, NOTES) Values ('A', 'C', 'R1', 'rpl')");
  Sql("Insert Into AMBOMRPL (ASSMNO, MPARTNO, PARTNO) Values ('A', 'C', 'GONE')");
  Sql("Insert Into PARTREF (PARTNO, REFNO, ADDBY) Values ('R2', 'R1', 'u1')");
  Sql("Insert Into PARTREF (PARTNO, REFNO) Values ('GONE', 'R1')");
  struct Case {
    const char* progid;
    std::vector<Variant> keys;
    int pairs;
    const char* part_name;  // PARTNM, the second pair
    size_t part_key;        // the key that names the part joined
  } cases[] = {
      {"Brisel.CAMBOMRPL", {Variant("A"), Variant("C"), Variant("R1")}, 13, "name of R1", 2},
      {"Brisel.CPartRef", {Variant("R2"), Variant("R1")}, 11, "name of R2", 0},  // the holder, not the referenced
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.progid);
    auto o = Make(c.progid);
    auto names = Collection::New();
    auto values = Collection::New();
    for (int round = 1; round <= 2; ++round) {
      Args a(c.keys);
      a.values.push_back(Variant(names));
      a.values.push_back(Variant(values));
      EXPECT_EQ(o->Call("Read", a).ToSingle(), 100);
      EXPECT_EQ(Err(o), 0);
      EXPECT_EQ(names->Count(), c.pairs * round);
    }
    EXPECT_EQ(names->Item(Variant(1)).ToString(), "PARTNO");
    EXPECT_EQ(values->Item(Variant(2)).ToString(), c.part_name);
    // A row whose part is gone from PARTS is not found.
    Args gone(c.keys);
    gone.values[c.part_key] = Variant("GONE");
    gone.values.push_back(Variant(names));
    gone.values.push_back(Variant(values));
    EXPECT_EQ(o->Call("Read", gone).ToSingle(), 100);
    EXPECT_EQ(Err(o), 10000003);
    EXPECT_EQ(names->Count(), c.pairs * 2);
  }
}

TEST_P(ReplaceRef, OwnerRuleForUpdateAndDelete) {
  Grant("H3", "ENG002BOM", "01000000");
  Grant("H3", "ENG005PREF", "01000000");
  Sql("Insert Into AMBOMRPL (ASSMNO, MPARTNO, PARTNO, ADDBY) Values ('A', 'C', 'MINE', ' u3 ')");
  Sql("Insert Into AMBOMRPL (ASSMNO, MPARTNO, PARTNO, ADDBY) Values ('A', 'C', 'THEIRS', 'u1')");
  Sql("Insert Into AMBOMRPL (ASSMNO, MPARTNO, PARTNO) Values ('A', 'C', 'NOBODY')");
  Sql("Insert Into PARTREF (PARTNO, REFNO, ADDBY) Values ('A', 'MINE', ' u3 ')");
  Sql("Insert Into PARTREF (PARTNO, REFNO, ADDBY) Values ('A', 'THEIRS', 'u1')");
  Sql("Insert Into PARTREF (PARTNO, REFNO) Values ('A', 'NOBODY')");
  struct Case {
    const char* who;
    float result;
  } cases[] = {{"MINE", 100}, {"THEIRS", 0}, {"NOBODY", 100}, {"MISSING", 100}};
  for (const char* progid : {"Brisel.CAMBOMRPL", "Brisel.CPartRef"}) {
    const bool rpl = std::string(progid) == "Brisel.CAMBOMRPL";
    auto o = Make(progid, "u3");
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(progid) + " " + c.who);
      Args keys = rpl ? RplKeys("A", "C", c.who) : Args{Variant("A"), Variant(c.who)};
      Args upd = keys;
      upd.values.push_back(Variant(Names({"NOTES"})));
      upd.values.push_back(Variant(Values({Variant("edited")})));
      if (!rpl) upd.values[2] = Variant(Names({"EDITBY"}));
      EXPECT_EQ(o->Call("Update", upd).ToSingle(), c.result);
      EXPECT_EQ(Err(o), c.result ? 0 : 10000016);
      if (std::string(c.who) == "MINE") {  // the owner's write landed
        EXPECT_EQ(Scalar(rpl ? "Select NOTES From AMBOMRPL Where PARTNO='MINE'"
                             : "Select EDITBY From PARTREF Where REFNO='MINE'")
                      .ToString(),
                  "edited");
      }
      EXPECT_EQ(o->Call("Delete", keys).ToSingle(), c.result);
      EXPECT_EQ(Err(o), c.result ? 0 : 10000016);
    }
  }
  EXPECT_EQ(Scalar("Select Count(*) From AMBOMRPL").ToLong(), 1);
  EXPECT_EQ(Scalar("Select Count(*) From PARTREF").ToLong(), 1);
  EXPECT_EQ(Rows("Select PARTNO, NOTES From AMBOMRPL"), "THEIRS|NULL\n");  // kept, unedited
}

// The mark is written in the transaction of the row: when the mark's
// statement fails, the row's INSERT or DELETE is rolled back with it.
TEST_P(ReplaceRef, FailedMarkRollsTheRowBack) {
  auto rpl = Make("Brisel.CAMBOMRPL");
  auto ref = Make("Brisel.CPartRef");
  EXPECT_EQ(RplInsert(rpl, "A", "C", "R1"), 100);
  EXPECT_EQ(RefInsert(ref, "A", "R1"), 100);
  Sql("Alter Table ASSMBOM Rename To ASSMBOM_AWAY");
  EXPECT_EQ(RplInsert(rpl, "A", "C", "R2"), 0);
  EXPECT_NE(Err(rpl), 0);
  Args keys = RplKeys("A", "C", "R1");
  EXPECT_EQ(RplDelete(rpl, keys), 0);  // the last row: its mark is cleared
  EXPECT_NE(Err(rpl), 0);
  EXPECT_EQ(Rows("Select PARTNO From AMBOMRPL"), "R1\n");
  Sql("Alter Table PARTS Rename To PARTS_AWAY");
  EXPECT_EQ(RefDelete(ref, "A", "R1"), 0);
  EXPECT_EQ(RefInsert(ref, "A", "R2"), 0);
  EXPECT_NE(Err(ref), 0);
  EXPECT_EQ(Rows("Select PARTNO, REFNO From PARTREF"), "A|R1\n");
}

INSTANTIATE_TEST_SUITE_P(Db, ReplaceRef, test::Backends(), test::BackendName);

}  // namespace
}  // namespace lists_test
