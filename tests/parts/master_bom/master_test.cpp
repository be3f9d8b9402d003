// The part master's Read, Update and Delete with its lock check and
// cascade, the unit list, and the BOM line's Read and Delete.
#include <vector>

#include "parts_db.h"

namespace parts_test {
namespace {

// Drives Brisel.CParts, Brisel.CUnits and Brisel.CASSMBOM by member name through Call and checks
// the returned number, the object's error and the rows left in the tables. A result of 100 means
// that the call went through and 0 that it was refused, but a Read that finds nothing also gives
// 100 and tells so by error 10000003 alone. Arguments are kept in an Args and read back
// afterwards, because calls trim keys, upper-case the status word or put new collections there.
// What a call may do depends on the user given to Make and on the eight flags that Grant stores
// for that user and program. The last test stands apart: it uses no fixture and compares member
// lists.
class Master : public PartsDb {};

TEST_P(Master, ReadByNumberOrUpc) {
  Part("P1", ", UPC", ", 'U-1'");
  Part("NU");  // a Null UPC matches no key
  auto parts = Make("Brisel.CParts");
  struct Case {
    const char* key;
    float err;
    int items;
  } cases[] = {{"P1", 0, 1 + 21}, {"U-1", 0, 1 + 21}, {"NONE", 10000003, 1}, {"", 10000003, 1}};
  // Read appends to the caller's collections: KEEP stays item 1 and a hit adds 21 columns, which
  // makes 22 items with PARTNO as item 2. A miss adds nothing and leaves the count at 1. U-1 must
  // lead to P1, found by its UPC.
  for (const auto& c : cases) {
    auto names = Names({"KEEP"});
    auto values = Values({Variant(0)});
    Args a{Variant(c.key), Variant(names), Variant(values)};
    EXPECT_EQ(parts->Call("Read", a).ToSingle(), 100) << c.key;
    EXPECT_EQ(Err(parts), c.err) << c.key;
    ASSERT_EQ(names->Count(), c.items) << c.key;
    if (c.items > 1) {
      EXPECT_EQ(names->Item(Variant(2)).ToString(), "PARTNO");
      EXPECT_EQ(values->Item(Variant(2)).ToString(), "P1");
    }
  }
  // The empty text finds a part whose UPC is the empty text.
  Part("E", ", UPC", ", ''");
  auto names = Collection::New();
  Args a{Variant(""), Variant(names), Variant(Collection::New())};
  EXPECT_EQ(parts->Call("Read", a).ToSingle(), 100);
  // The error of the failed reads before is gone: a Read that finds its part resets it, unlike the
  // imports, which keep an old error.
  EXPECT_EQ(Err(parts), 0);
  ASSERT_EQ(names->Count(), 21);
  EXPECT_EQ(AsCollection(a.values[2])->Item(Variant(1)).ToString(), "E");
}

TEST_P(Master, UpdateUpperCasesTheStatusWord) {
  Part("P1");
  Grant("H3", "ENG001PARTP", "00100000");  // u3: plain update only
  Grant("H2", "ENG002BOM", "11111111");    // rights of another program do not count
  auto parts = Make("Brisel.CParts", "u3");
  struct Case {
    const char* word;
    const char* written_back;
    float result, err;
  } cases[] = {
      {"", "", 100, 0},
      {"approved", "APPROVED", 0, 10000016},
      {"Cancel", "CANCEL", 0, 10000016},
      {"draft", "DRAFT", 100, 0},
  };
  // Approved and Cancel ask for flags of their own, which u3 lacks, while draft is no such word
  // and passes as a plain update. The word is written back in upper case in each case, also when
  // the update is refused.
  for (const auto& c : cases) {
    Args a{Variant("P1"), Variant(""), Variant(c.word), Variant(Names({"PARTNM"})), Variant(Values({Variant(c.word)}))};
    EXPECT_EQ(parts->Call("Update", a).ToSingle(), c.result) << c.word;
    EXPECT_EQ(Err(parts), c.err) << c.word;
    EXPECT_EQ(a.values[2].ToString(), c.written_back);
  }
  // The column holds draft as it was given: the upper-casing touches the status argument and not
  // the values to be written.
  EXPECT_EQ(Scalar("Select PARTNM From PARTS Where PARTNO='P1'").ToString(), "draft");
  // Empty collections leave nothing to write and are refused with 10000002.
  Args bad{Variant("P1"), Variant(""), Variant(""), Variant(Collection::New()), Variant(Collection::New())};
  EXPECT_EQ(parts->Call("Update", bad).ToSingle(), 0);
  EXPECT_EQ(Err(parts), 10000002);
}

TEST_P(Master, StatusWordsTestTheirOwnRightWithoutTheOwnerRule) {
  Part("MINE");
  Part("THEIRS");
  Sql("Insert Into PARTS (PARTNO, PARTNM) Values ('NOBODY', 'n')");  // ADDBY Null
  AddUser("H4", "u4");
  AddUser("H5", "u5");
  Sql("Update PARTS Set ADDBY='u3' Where PARTNO='MINE'");
  // The flags count by position: the second is the owner flag, the fifth approves and the eighth
  // takes an approval back.
  Grant("H3", "ENG001PARTP", "01000000");  // owner flag only
  Grant("H4", "ENG001PARTP", "00001000");  // approve only
  Grant("H5", "ENG001PARTP", "00000001");  // unapprove only
  struct Case {
    const char* part;
    const char* word;
    float result;
  };
  // One object per user, each run to its end before the next one's first
  // call hands the shared rights object another user.
  struct User {
    // The owner flag lets u3 update parts that u3 added and also NOBODY, whose ADDBY is Null, but
    // not THEIRS, which u1 added. It gives no status word, not even on MINE. In turn, u4 and u5
    // may use their one word on a part of somebody else, and u4 has no plain update at all.
    const char* id;
    std::vector<Case> cases;
  } users[] = {
      {"u3",
       {{"MINE", "", 100}, {"MINE", "other", 100}, {"NOBODY", "", 100}, {"NONE", "", 100}, {"THEIRS", "", 0},
        {"MINE", "approved", 0}, {"MINE", "Finished", 0}}},
      {"u4", {{"THEIRS", "Approved", 100}, {"THEIRS", "unapproved", 0}, {"THEIRS", "cancel", 0}, {"THEIRS", "", 0}}},
      {"u5", {{"THEIRS", "UnApproved", 100}, {"THEIRS", "APPROVED", 0}, {"THEIRS", "finished", 0}}},
  };
  for (const auto& u : users) {
    auto parts = Make("Brisel.CParts", u.id);
    for (const auto& c : u.cases) {
      // The text differs from case to case and is written as the part's name, so finding it in
      // PARTS proves that this very call wrote.
      const std::string what = std::string(u.id) + " " + c.part + " '" + c.word + "'";
      Args a{Variant(c.part), Variant(""), Variant(c.word), Variant(Names({"PARTNM"})), Variant(Values({Variant(what)}))};
      EXPECT_EQ(parts->Call("Update", a).ToSingle(), c.result) << what;
      EXPECT_EQ(Err(parts), c.result ? 0 : 10000016) << what;
      // An update of NONE returns 100 although it reaches no row, hence the extra condition. The
      // text contains quote marks itself, so it has to go through vb::Quote.
      EXPECT_EQ(Count("PARTS", "PARTNM=" + vb::Quote(what)), c.result && std::string(c.part) != "NONE" ? 1 : 0)
          << what;
    }
  }
}

TEST_P(Master, DeleteTakesTheDependentRowsAlong) {
  for (const char* p : {"A", "B", "OTHER"}) Part(p);
  Line("A", "B");
  Line("OTHER", "A");  // another assembly that uses A keeps its line
  Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO) Values ('A', 10, 'R1')");
  Sql("Insert Into PARTSNOTE (PARTNO, SN, NOTES) Values ('A', 1, 'n')");
  Sql("Insert Into PARTQCNOTE (PARTNO, SN, NOTES) Values ('A', 1, 'q')");
  Sql("Insert Into PARTREF (PARTNO, REFNO) Values ('A', 'B')");
  Sql("Insert Into PARTREF (PARTNO, REFNO) Values ('OTHER', 'A')");
  Sql("Insert Into PARTREF (PARTNO, REFNO) Values ('OTHER', 'B')");
  Sql("Insert Into AMBOMRPL (ASSMNO, MPARTNO, PARTNO) Values ('OTHER', 'A', 'B')");
  Sql("Insert Into URATEEX (PARTNO, UNITNM, ENGUNITNM) Values ('A', 'PCS', 'BOX')");
  auto parts = Make("Brisel.CParts");
  // The blanks around the key are trimmed before the delete, and the trimmed key is handed back in
  // the argument.
  Args a{Variant("  A "), Variant("")};
  EXPECT_EQ(parts->Call("Delete", a).ToSingle(), 100);
  EXPECT_EQ(a.values[0].ToString(), "A");
  struct Left {
    const char* table;
    const char* where;
    int rows;
  } left[] = {
      {"PARTS", "PARTNO='A'", 0},      {"ASSMBOM", "ASSMNO='A'", 0},   {"ASSMBOM", "PARTNO='A'", 1},
      {"PROUTES", "PARTNO='A'", 0},    {"PARTSNOTE", "PARTNO='A'", 0}, {"PARTQCNOTE", "PARTNO='A'", 0},
      {"PARTREF", "PARTNO='A' OR REFNO='A'", 0}, {"PARTREF", "PARTNO='OTHER'", 1}, {"AMBOMRPL", "MPARTNO='A'", 1},
      {"URATEEX", "PARTNO='A'", 1},    {"PARTS", "PARTNO='B'", 1},
  };
  // References go in both directions, A -> B as well as OTHER -> A, so of OTHER's two only the one
  // to B is left. Replacement rows in AMBOMRPL and rates in URATEEX that name A stay, and so does
  // the component B.
  for (const auto& l : left) EXPECT_EQ(Count(l.table, l.where), l.rows) << l.table << " " << l.where;
}

TEST_P(Master, DeleteRefusesLockedAndMissingParts) {
  Part("S1", ", STATUSSN", ", 1");
  Part("V2", ", STATUSSN, VERNO", ", 0, 2");
  Part("Z0", ", STATUSSN, VERNO", ", 0, 0");
  // Null in STATUSSN and VERNO counts like 0, so this part can be deleted just as Z0 can. Either
  // column above 0 is enough to lock: S1 by its status 1, V2 by its version 2 with status 0.
  Part("NL");  // both Null
  Part("MINE");
  Grant("H3", "ENG001PARTP", "01000000");  // u3: owner only
  auto parts = Make("Brisel.CParts");
  struct Case {
    const char* no;
    float result, err;
  } cases[] = {
      {"S1", 0, 10000008}, {"V2", 0, 10000008}, {"Z0", 100, 0}, {"NL", 100, 0},
      {"NONE", 0, 10000003},  // nothing to delete is reported
  };
  for (const auto& c : cases) {
    Args a{Variant(c.no), Variant("")};
    EXPECT_EQ(parts->Call("Delete", a).ToSingle(), c.result) << c.no;
    EXPECT_EQ(Err(parts), c.err) << c.no;
  }
  EXPECT_EQ(Desc(parts), "Record not found!");
  // Of the five parts Z0 and NL are gone; S1, V2 and MINE remain.
  EXPECT_EQ(Count("PARTS"), 3);
  // The owner rule: u3 may delete only the parts that u3 added.
  auto owner = Make("Brisel.CParts", "u3");
  Args theirs{Variant("MINE"), Variant("")};
  EXPECT_EQ(owner->Call("Delete", theirs).ToSingle(), 0);
  EXPECT_EQ(Err(owner), 10000016);
  // The leading blank in ADDBY must not matter: the adder is still recognised as u3.
  Sql("Update PARTS Set ADDBY=' u3' Where PARTNO='MINE'");
  EXPECT_EQ(owner->Call("Delete", theirs).ToSingle(), 100);
}

TEST_P(Master, UnitList) {
  Sql("Insert Into UNITS (UNITNM, UPROPSN, INDIVI, ADDBY) Values ('PCS', 0, 1, 'u1')");
  Part("P1", ", UNITNM", ", 'KG'");
  auto units = Make("Brisel.CUnits");
  // Read hands back new collections and leaves the caller's alone.
  auto mine = Names({"KEEP"});
  Args r{Variant("PCS"), Variant(mine), Variant(Collection::New())};
  EXPECT_EQ(units->Call("Read", r).ToSingle(), 100);
  // The call replaces the collection in the argument, so the result has to be taken from r.values;
  // the variable mine still holds its single name.
  EXPECT_EQ(mine->Count(), 1);
  EXPECT_EQ(AsCollection(r.values[1])->Count(), 7);
  EXPECT_EQ(AsCollection(r.values[2])->Item(Variant(3)).ToLong(), 1);  // INDIVI
  Args missing{Variant("NONE"), Variant(mine), Variant(Collection::New())};
  EXPECT_EQ(units->Call("Read", missing).ToSingle(), 100);
  EXPECT_EQ(Err(units), 10000003);
  // On a miss the argument is not replaced and still refers to the caller's own collection.
  EXPECT_EQ(missing.values[1].As<Collection>(), mine);

  // The object is a parameter so that the users with fewer rights below can try the same insert.
  auto insert = [&](const ObjectPtr& o, const char* unit) {
    Args a{Variant(unit), Variant(Names({"UNITNM", "INDIVI"})), Variant(Values({Variant(unit), Variant(0)}))};
    return o->Call("Insert", a).ToSingle();
  };
  EXPECT_EQ(insert(units, "KG"), 100);
  // The unit exists by now, so the second insert is refused as a duplicate with 10000004.
  EXPECT_EQ(insert(units, "KG"), 0);
  EXPECT_EQ(Err(units), 10000004);
  // Delete trims its key and tests no use: parts keep the name.
  EXPECT_EQ(units->Call("Delete", {Variant(" KG  ")}).ToSingle(), 100);
  EXPECT_EQ(Count("UNITS", "UNITNM='KG'"), 0);
  EXPECT_EQ(Scalar("Select UNITNM From PARTS Where PARTNO='P1'").ToString(), "KG");
  Args u{Variant("PCS"), Variant(Names({"UPROPSN"})), Variant(Values({Variant(1)}))};
  EXPECT_EQ(units->Call("Update", u).ToSingle(), 100);
  EXPECT_EQ(Scalar("Select UPROPSN From UNITS Where UNITNM='PCS'").ToLong(), 1);
  // A rights row without the insert flag: the list's own 10000016; no rights
  // row at all: the rights object's 10000016.
  Grant("H3", "ENG016UNITS", "10110000");
  // Both refusals give the same number and text, so a caller cannot tell a missing flag from a
  // missing rights row.
  for (const char* user : {"u3", "u2"}) {
    auto weak = Make("Brisel.CUnits", user);
    EXPECT_EQ(insert(weak, "BOX"), 0) << user;
    EXPECT_EQ(Err(weak), 10000016) << user;
    EXPECT_EQ(Desc(weak), "Power limited,can't pass!") << user;
  }
}

TEST_P(Master, BomLineReadUpdateAndDelete) {
  Part("A");
  Sql("Insert Into PARTS (PARTNO, PARTNM, COLORNO, COLORNM, UNITNM) Values ('B', 'bolt', 'RD', 'red', 'PCS')");
  Line("A", "B", 4);
  Line("A", "GONE");  // a component without a part row
  Sql("Insert Into AMBOMRPL (ASSMNO, MPARTNO, PARTNO) Values ('A', 'B', 'B2')");
  Sql("Insert Into AMBOMRPL (ASSMNO, MPARTNO, PARTNO) Values ('A', 'X', 'B2')");
  auto bom = Make("Brisel.CASSMBOM");
  auto names = Collection::New();
  auto values = Collection::New();
  Args r{Variant("A"), Variant("B"), Variant(names), Variant(values)};
  EXPECT_EQ(bom->Call("Read", r).ToSingle(), 100);
  // The 13 columns of the line come first, followed by four of the component's part row: items 14
  // to 17 run from PARTNM to UNITNM.
  ASSERT_EQ(names->Count(), 13 + 4);
  EXPECT_EQ(names->Item(Variant(14)).ToString(), "PARTNM");
  EXPECT_EQ(values->Item(Variant(14)).ToString(), "bolt");
  EXPECT_EQ(values->Item(Variant(17)).ToString(), "PCS");
  Args gone{Variant("A"), Variant("GONE"), Variant(Collection::New()), Variant(Collection::New())};
  EXPECT_EQ(bom->Call("Read", gone).ToSingle(), 100);
  // The line A -> GONE exists, but without a part row for GONE the read reports it as not found.
  EXPECT_EQ(Err(bom), 10000003);

  Args u{Variant("A"), Variant("B"), Variant(Names({"ENGQTY"})), Variant(Values({Variant(6.0)}))};
  EXPECT_EQ(bom->Call("Update", u).ToSingle(), 100);
  EXPECT_EQ(Scalar("Select ENGQTY From ASSMBOM Where ASSMNO='A' And PARTNO='B'").ToDouble(), 6.0);

  Args d{Variant(" A"), Variant("B  ")};
  EXPECT_EQ(bom->Call("Delete", d).ToSingle(), 100);
  EXPECT_EQ(d.values[0].ToString(), "A");
  EXPECT_EQ(d.values[1].ToString(), "B");
  // The line to GONE is the one left.
  EXPECT_EQ(Count("ASSMBOM", "ASSMNO='A'"), 1);
  // The replacements for B in assembly A go with the line, while those for the component X stay.
  EXPECT_EQ(Rows("Select MPARTNO From AMBOMRPL"), "X\n");
  Args none{Variant("A"), Variant("NONE")};
  // Deleting a line that does not exist still returns 100, whereas the delete of a missing part
  // returns 0 with 10000003.
  EXPECT_EQ(bom->Call("Delete", none).ToSingle(), 100);
  // No delete right, no owner flag.
  auto other = Make("Brisel.CASSMBOM", "u2");
  Args refused{Variant("A"), Variant("GONE")};
  EXPECT_EQ(other->Call("Delete", refused).ToSingle(), 0);
  EXPECT_EQ(Err(other), 10000016);
}

INSTANTIATE_TEST_SUITE_P(Db, Master, test::Backends(), test::BackendName);

// The dispatch interfaces of the part master, the unit list and the BOM:
// their members in interface order, as the client binds them.
TEST(MasterMembers, InInterfaceOrder) {
  const std::vector<std::string> contract = {"Language", "SystemDatabase", "ErrNumber", "ErrDescription", "UserID",
                                             "ConnectionString"};
  // Puts the six common members in front of an object's own, since each of the three interfaces
  // begins with them.
  auto with = [&](std::initializer_list<const char*> ops) {
    std::vector<std::string> all = contract;
    all.insert(all.end(), ops.begin(), ops.end());
    return all;
  };
  struct Case {
    const char* progid;
    std::vector<std::string> members;
  } cases[] = {
      {"Brisel.CParts", with({"Read", "Update", "Insert", "ImportBOM", "ImportPRoute", "ImportPartNote",
                              "ImportPartQCStandard", "Delete"})},
      {"Brisel.CUnits", with({"Read", "Update", "Insert", "Delete"})},
      {"Brisel.CASSMBOM", with({"Read", "Update", "Insert", "ValidNested", "Delete", "URateRead", "URateInsert",
                                "URATEUpdate", "URateDelete"})},
  };
  for (const auto& c : cases) {
    auto o = CreateObject(c.progid);
    std::vector<std::string> names;
    for (const auto& m : o->Members()->members()) names.push_back(m.name);
    // Comparing the vectors checks order and spelling as well as presence, so moving a member or
    // changing URATEUpdate to another case fails here.
    EXPECT_EQ(names, c.members) << c.progid;
  }
}

}  // namespace
}  // namespace parts_test
