// The subcontracting order as a client drives it by ProgID: the header's
// status words and material-list rule, its Insert with the copy of another
// order, its Delete of all four tables; the lines, operations and material
// list with their checks; and the rebuild of the material list from a
// requirement recordset.
#include <gtest/gtest.h>

#include <regex>

#include "subcontract_db.h"

namespace subcontract_test {
namespace {

// Drives the subcontracting classes by ProgID against a real database and checks three things
// after a call: the returned single (100 for done, 0 for refused or failed), the error number left
// on the object, and the rows in the tables. Where the SQL itself matters, a StatementRecorder is
// opened before the calls and its texts are compared with literals. The fixture stores the master
// rows that the order classes look up before writing, so each test adds only its own orders,
// lines, materials and operations. Tests write their starting rows directly, which keeps the
// checks of the classes out of the preparation.
class SoOrder : public SubcontractDb {
 protected:
  // The base SetUp has to come first, because the rows below go into the database it prepares. SC1
  // satisfies the subcontractor test of an order insert, and P1 satisfies the part test of a line
  // insert.
  void SetUp() override {
    SubcontractDb::SetUp();
    Subcontractor("SC1", "D1");
    Part("P1");
    Part("C1");
    // The route is stored for part OTHER and not for P1, so an operation of P1 on R1 succeeds only
    // while the route test looks at the route number alone.
    Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM) Values ('OTHER', 1, 'R1', 'cut')");
  }
  // Builds the recordset handed to InsertByRQMRP from (part, level, quantity) tuples. The query
  // serves to give the three columns their names and types, and the rows are added in memory.
  // Parts without a PARTS row, such as X', can therefore be used as well.
  std::shared_ptr<data::Recordset> Requirement(const std::vector<std::tuple<const char*, int, double>>& rows) {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open("Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,TEMPMRP.REQQTY1 AS MRPQTY From TEMPMRP INNER JOIN PARTS ON "
             "TEMPMRP.PARTNO2=PARTS.PARTNO WHERE PARTS.PARTNO=''",
             cn_, data::adOpenStatic, data::adLockBatchOptimistic);
    // Cutting the connection keeps the added rows in the recordset alone. It needs the client-side
    // cursor chosen above, since a server-side one can't outlive its connection.
    rs->SetActiveConnection(nullptr);
    for (auto& [part, level, qty] : rows) {
      rs->AddNew();
      rs->Field("PARTNO").SetValue(Variant(part));
      rs->Field("BOMLEVEL").SetValue(Variant(int32_t{level}));
      rs->Field("MRPQTY").SetValue(Variant(qty));
    }
    return rs;
  }
};

// Every statement of each class's Insert, Update, Read and Delete, run by
// u3, who holds only the owner (and insert) column, so that the owner
// queries run too; the keys carry quotes.
TEST_P(SoOrder, StatementsOfEachOperation) {
  using V = std::vector<Variant>;
  using S = std::vector<std::string>;
  const Variant no_type("x"), word("update"), no_copy(""), zero_price(int16_t{1});
  // One class with its key values and the arguments that differ between operations. A call is put
  // together as keys, "before" values, the two collections, then "after" values. CSODTROUTE shows
  // both kinds: Insert takes the price flag after the collections, while Update takes the type
  // word between the keys and the collections.
  struct Case {
    const char* progid;
    V keys;
    std::vector<const char*> names;  // of Insert, with their values
    V values;
    V insert_after, update_before, update_after;
    // The full trace of Insert, Update, Read and Delete, in that order. Spacing and letter case
    // are part of the expectation, so the double and trailing spaces in these texts have to stay
    // as they are.
    S statements;
  } cases[] = {
      {"Gantor.CSubcontractor", {Variant("S'9")}, {"SUBCNO", "ADDBY"}, {Variant("S'9"), Variant("u3")}, {}, {}, {},
       {"Select * From SUBCONTRACTORS where SUBCNO='S''9'",
        "Insert Into SUBCONTRACTORS (SUBCNO,ADDBY) Values('S''9','u3')",
        "Select ADDBY from SUBCONTRACTORS WHERE SUBCNO='S''9'", "Select top 1 * From SUBCONTRACTORS",
        "Update SUBCONTRACTORS Set EDITBY='u3'  Where SUBCNO='S''9'",
        "Select * From SUBCONTRACTORS Where SUBCNO='S''9'", "Select ADDBY from SUBCONTRACTORS WHERE SUBCNO='S''9'",
        "Delete From SUBCONTRACTORS Where SUBCNO='S''9'"}},
      {"Gantor.CSORPriceHD", {Variant("D1"), Variant("P'1")}, {"SUBCNO", "PARTNO", "ADDBY"},
       {Variant("D1"), Variant("P'1"), Variant("u3")}, {}, {}, {Variant("")},
       {"Select top 1 * From SUBCONTRACTORS WHERE SUBCONTRACTORS.DEPTNO='D1'",
        "Select * From SORPRICEHD where SUBCNO='D1' AND SORPRICEHD.PARTNO='P''1'",
        "Insert Into SORPRICEHD (SUBCNO,PARTNO,ADDBY) Values('D1','P''1','u3')",
        "Select ADDBY from SORPRICEHD WHERE SORPRICEHD.SUBCNO='D1' AND SORPRICEHD.PARTNO='P''1'",
        "Select top 1 * From SUBCONTRACTORS WHERE SUBCONTRACTORS.DEPTNO='D1'", "Select top 1 * From SORPRICEHD",
        "Update SORPRICEHD Set EDITBY='u3'  Where SORPRICEHD.SUBCNO='D1' AND SORPRICEHD.PARTNO='P''1'",
        "Select SORPRICEHD.* From SORPRICEHD Where SORPRICEHD.SUBCNO='D1' AND SORPRICEHD.PARTNO='P''1' ",
        "Select ADDBY from SORPRICEHD WHERE SORPRICEHD.SUBCNO='D1' AND SORPRICEHD.PARTNO='P''1'",
        "Delete From SORPRICEHD Where SUBCNO='D1' AND PARTNO='P''1'",
        "Delete From SORPRICE Where SUBCNO='D1' AND PARTNO='P''1'"}},
      {"Gantor.CSORPriceDt", {Variant("D1"), Variant("P'1"), Variant("R'1")}, {"SUBCNO", "PARTNO", "ROUTENO", "ADDBY"},
       {Variant("D1"), Variant("P'1"), Variant("R'1"), Variant("u3")}, {}, {}, {Variant("")},
       {"Select * From SORPRICE where SUBCNO='D1' AND SORPRICE.PARTNO='P''1' And SORPRICE.ROUTENO='R''1'",
        "Insert Into SORPRICE (SUBCNO,PARTNO,ROUTENO,ADDBY) Values('D1','P''1','R''1','u3')",
        "Select ADDBY from SORPRICE WHERE SORPRICE.SUBCNO='D1' AND SORPRICE.PARTNO='P''1' And "
        "SORPRICE.ROUTENO='R''1'",
        "Select top 1 * From SORPRICE",
        "Update SORPRICE Set EDITBY='u3'  Where SORPRICE.SUBCNO='D1' AND SORPRICE.PARTNO='P''1' And "
        "SORPRICE.ROUTENO='R''1'",
        "Select SORPRICE.* From SORPRICE Where SORPRICE.SUBCNO='D1' AND SORPRICE.PARTNO='P''1' AND "
        "SORPRICE.ROUTENO='R''1'",
        "Select ADDBY from SORPRICE WHERE SUBCNO='D1' AND SORPRICE.ROUTENO='R''1'",
        "Delete From SORPRICE Where SUBCNO='D1' AND PARTNO='P''1' And ROUTENO='R''1'"}},
      {"Gantor.CSODTROUTE", {Variant("O'1"), Variant("P1"), Variant("R1")},
       {"SONO", "PARTNO", "ROUTENO", "MOTYPE", "ADDBY"},
       {Variant("O'1"), Variant("P1"), Variant("R1"), Variant("MO2"), Variant("u3")}, {zero_price}, {no_type}, {},
       {"Select top 1 * from PROUTES WHERE PROUTES.ROUTENO='R1'",
        "Select * From SODTROUTE WHERE SODTROUTE.SONO='O''1' AND  SODTROUTE.PARTNO='P1'  AND SODTROUTE.ROUTENO='R1'",
        "Insert Into SODTROUTE (SONO,PARTNO,ROUTENO,MOTYPE,ADDBY) Values('O''1','P1','R1','MO2','u3')",
        "Update SODT Set UPRICE=0 Where SODT.SONO='O''1' And SODT.PARTNO='P1'",
        "Select ADDBY from SODTROUTE WHERE SODTROUTE.SONO='O''1' And SODTROUTE.PARTNO='P1' And "
        "SODTROUTE.ROUTENO='R1'",
        "Select top 1 * From SODTROUTE",
        "Update SODTROUTE Set EDITBY='u3'  WHERE SODTROUTE.SONO='O''1'And SODTROUTE.PARTNO='P1' AND "
        "SODTROUTE.ROUTENO='R1' ",
        "Select SODTROUTE.* From SODTROUTE  WHERE SODTROUTE.SONO='O''1' And SODTROUTE.PARTNO='P1' And "
        "SODTROUTE.ROUTENO='R1'",
        "Select ADDBY from SODTROUTE WHERE SODTROUTE.SONO='O''1' AND SODTROUTE.MOTYPE='MO2'  AND "
        "SODTROUTE.ROUTENO='R1' And SODTROUTE.PARTNO='P1'",
        "Delete From SODTROUTE WHERE SODTROUTE.SONO='O''1' And SODTROUTE.PARTNO='P1' AND SODTROUTE.ROUTENO='R1'"}},
      {"Gantor.CSOHD", {Variant("O'1")}, {"SONO", "SUBCNO", "ADDBY"}, {Variant("O'1"), Variant("SC1"), Variant("u3")},
       {no_copy}, {}, {word},
       {"Select top 1 * From SUBCONTRACTORS WHERE SUBCONTRACTORS.SUBCNO='SC1'", "Select * From SOHD where SONO='O''1'",
        "Insert Into SOHD (SONO,SUBCNO,ADDBY) Values('O''1','SC1','u3')",
        "Select ADDBY from SOHD WHERE SOHD.SONO='O''1'", "Select top 1 * From SOHD",
        "Update SOHD Set EDITBY='u3'  Where SOHD.SONO='O''1'", "Select SOHD.* From SOHD Where SOHD.SONO='O''1' ",
        "Select ADDBY from SOHD WHERE SONO='O''1'", "Delete From SOHD Where SONO='O''1'",
        "Delete From SODTROUTE Where SONO='O''1'", "Delete From SODTBOM Where SONO='O''1'",
        "Delete From SODT Where SONO='O''1' "}},
      {"Gantor.CSODT", {Variant("O'1"), Variant("P1")}, {"SONO", "PARTNO", "ADDBY"},
       {Variant("O'1"), Variant("P1"), Variant("u3")}, {}, {}, {},
       {"Select top 1 * from PARTS WHERE PARTS.PARTNO='P1'",
        "Select * From SODT WHERE SODT.SONO='O''1' AND SODT.PARTNO='P1'",
        "Insert Into SODT (SONO,PARTNO,ADDBY) Values('O''1','P1','u3')",
        "Select ADDBY from SODT WHERE SODT.SONO='O''1' And SODT.PARTNO='P1'", "Select top 1 * From SODT",
        "Update SODT Set EDITBY='u3'  WHERE SODT.SONO='O''1'And  SODT.PARTNO='P1' ",
        "Select SODT.*,PARTS.PARTNM,PARTS.CATEGORYNO,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM  From SODT INNER JOIN "
        "PARTS ON SODT.PARTNO=PARTS.PARTNO WHERE SODT.SONO='O''1' And SODT.PARTNO='P1'",
        "Select ADDBY from SODT WHERE SODT.SONO='O''1' AND SODT.PARTNO='P1'",
        "Delete From SODT WHERE SODT.SONO='O''1' And SODT.PARTNO='P1'", "Delete From SODTBOM Where SONO='O''1'"}},
      {"Gantor.CSODTBOM", {Variant("O'1"), Variant("C1")}, {"SONO", "PARTNO", "ADDBY"},
       {Variant("O'1"), Variant("C1"), Variant("u3")}, {}, {}, {},
       {"Select * From SODTBOM WHERE SODTBOM.SONO='O''1' AND  PARTNO='C1'",
        "Insert Into SODTBOM (SONO,PARTNO,ADDBY) Values('O''1','C1','u3')",
        "Select ADDBY from SODTBOM WHERE SODTBOM.SONO='O''1' AND  PARTNO='C1'", "Select TOP 1 * From SODTBOM ",
        "Update SODTBOM Set EDITBY='u3'  Where SODTBOM.SONO='O''1' AND  PARTNO='C1'",
        "Select SODTBOM.*,PARTS.PARTNM,PARTS.COLORNO,PARTS.COLORNM,PARTS.UNITNM From SODTBOM INNER JOIN PARTS ON "
        "SODTBOM.PARTNO=PARTS.PARTNO  Where SODTBOM.SONO='O''1' And SODTBOM.PARTNO='C1'",
        "Select ADDBY From SODTBOM WHERE SONO='O''1' And PARTNO='C1'",
        "Delete From SODTBOM  WHERE SONO='O''1' And PARTNO='C1'"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.progid);
    auto o = Make(c.progid, "u3");
    // Makes a fresh argument list for each call, because a call can write into its arguments, as
    // the trimmed part number in LinesAndOperations shows. For CSODTROUTE's Update the result is
    // O'1, P1, R1, "x", names, values.
    auto args = [&](const V& before, V tail, const V& after) {
      Args a;
      a.values = c.keys;
      a.values.insert(a.values.end(), before.begin(), before.end());
      a.values.insert(a.values.end(), tail.begin(), tail.end());
      a.values.insert(a.values.end(), after.begin(), after.end());
      return a;
    };
    auto n = Collection::New();
    auto v = Collection::New();
    for (auto s : c.names) n->Add(Variant(s));
    for (auto& x : c.values) v->Add(x);
    data::StatementRecorder rec;
    // The four calls depend on each other. Insert stores ADDBY as u3, which lets the owner queries
    // of Update and Delete accept the row, and Read has to find it before Delete removes it.
    EXPECT_EQ(Call(o, "Insert", args({}, {Variant(n), Variant(v)}, c.insert_after)), 100);
    // SOHD's Update with the word "UPDATE" also shows the material-list rule.
    const bool header = std::string(c.progid) == "Gantor.CSOHD";
    auto un = header ? Names({"EDITBY", "SOBOMTAG"}) : Names({"EDITBY"});
    auto uv = header ? Values({Variant("u3"), Variant("X")}) : Values({Variant("u3")});
    EXPECT_EQ(Call(o, "Update", args(c.update_before, {Variant(un), Variant(uv)}, c.update_after)), 100);
    EXPECT_EQ(Err(o), 0);
    EXPECT_EQ(Call(o, "Read", args({}, {Variant(Collection::New()), Variant(Collection::New())}, {})), 100);
    EXPECT_EQ(Err(o), 0);
    EXPECT_EQ(Call(o, "Delete", args({}, {}, {})), 100);
    S expected = c.statements;
    if (header) {
      // Counted from 0, entry 5 of the header's trace is its Update: subcontractor test, existence
      // test, insert, owner query and column read come before it. The extra SOBOMTAG column
      // changes that text, and the emptying of the material list follows directly as entry 6,
      // ahead of Read's query.
      expected[5] = "Update SOHD Set EDITBY='u3',SOBOMTAG='X'  Where SOHD.SONO='O''1'";
      expected.insert(expected.begin() + 6, "DELETE FROM SODTBOM  WHERE SONO='O''1'");
    }
    // The whole trace is compared, so a statement that is added, dropped or moved fails the test
    // just as a changed text does.
    EXPECT_EQ(Naming(rec, ""), expected);
  }
}

// The status word chooses the right; "UPDATE" in any case applies the
// material-list rule, which keeps the list only for a SOBOMTAG of "S" (or
// Null, or none given).
TEST_P(SoOrder, StatusWordsAndTheMaterialListRule) {
  // u5 may update and approve but nothing more. UPDATE and APPROVED therefore return 100 for this
  // user, while CANCEL, FINISHED and UNAPPROVED return 0 with 10000016, which shows that each of
  // those words asks for a right of its own.
  AddUser("H5", "u5");
  Grant("H5", "MPS030SO", "00101000");  // update, approve
  // The word and the tag are compared differently: "update" works like "UPDATE", but a tag of "s"
  // is not "S" and empties the list. The tag has no effect on the list under another word, as the
  // APPROVED case with tag X shows, and a refused update leaves the list alone too.
  struct Case {
    const char* word;
    std::vector<const char*> names;
    std::vector<Variant> values;
    const char* user;
    float result;
    bool list_kept;
  } cases[] = {
      {"UPDATE", {"SOBOMTAG"}, {Variant("X")}, "u1", 100, false},
      {"update", {"SOBOMTAG"}, {Variant("")}, "u1", 100, false},
      {"UPDATE", {"SOBOMTAG"}, {Variant("S")}, "u1", 100, true},
      {"UPDATE", {"SOBOMTAG"}, {Variant("s")}, "u1", 100, false},
      {"UPDATE", {"SOBOMTAG"}, {Variant::Null()}, "u1", 100, true},
      {"UPDATE", {"STATUSSN"}, {Variant(1)}, "u1", 100, true},
      {"", {"SOBOMTAG"}, {Variant("X")}, "u1", 100, true},
      {"APPROVED", {"SOBOMTAG"}, {Variant("X")}, "u5", 100, true},
      {"CANCEL", {"SOBOMTAG"}, {Variant("X")}, "u5", 0, true},
      {"FINISHED", {"SOBOMTAG"}, {Variant("X")}, "u5", 0, true},
      {"UNAPPROVED", {"SOBOMTAG"}, {Variant("X")}, "u5", 0, true},
      {"UPDATE", {"SOBOMTAG"}, {Variant("X")}, "u5", 100, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " by " + c.user);
    // Each case starts from the same two tables, since an earlier one may have emptied the list
    // and the order O'1 is written again under the same key.
    Sql("Delete From SOHD");
    Sql("Delete From SODTBOM");
    Order("O'1");
    Material("O'1", "C1");
    // A row of a second order, which must survive every case. It would disappear if the rule's
    // delete were not limited to the updated order.
    Material("O2", "C1");
    auto o = Make("Gantor.CSOHD", c.user);
    auto n = Collection::New();
    auto v = Collection::New();
    for (auto s : c.names) n->Add(Variant(s));
    for (auto& s : c.values) v->Add(s);
    EXPECT_EQ(Call(o, "Update", {Variant("O'1"), Variant(n), Variant(v), Variant(c.word)}), c.result);
    EXPECT_EQ(Err(o), c.result == 100 ? 0 : 10000016);
    EXPECT_EQ(Count("SODTBOM", "SONO='O''1'"), c.list_kept ? 1 : 0);
    EXPECT_EQ(Count("SODTBOM", "SONO='O2'"), 1);
  }
}

// Fixes the order of the checks in the header's Insert. The subcontractor test answers first with
// 10000034, also when SUBCNO is not given or is Null. Only after it does an existing order give
// 10000004.
TEST_P(SoOrder, InsertChecksTheSubcontractorFirst) {
  // With O1 already stored, the first case breaks two rules at once, and the number it gets tells
  // which test ran first.
  Order("O1");
  // One object serves all the cases, so the successful insert of O2 also proves that a call clears
  // the error number left by the failure before it.
  auto o = Make("Gantor.CSOHD");
  // The last case passes two names with one value and expects 10000002, the number for collections
  // that do not line up.
  struct Case {
    const char* so;
    std::vector<const char*> names;
    std::vector<Variant> values;
    float result, err;
  } cases[] = {
      {"O1", {"SONO", "SUBCNO"}, {Variant("O1"), Variant("SC9")}, 0, 10000034},  // before the existence test
      {"O2", {"SONO"}, {Variant("O2")}, 0, 10000034},
      {"O2", {"SONO", "SUBCNO"}, {Variant("O2"), Variant::Null()}, 0, 10000034},
      {"O1", {"SONO", "SUBCNO"}, {Variant("O1"), Variant("SC1")}, 0, 10000004},
      {"O2", {"SONO", "SUBCNO"}, {Variant("O2"), Variant("SC1")}, 100, 0},
      {"O3", {"SONO", "SUBCNO"}, {Variant("O3")}, 0, 10000002},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.so);
    auto n = Collection::New();
    auto v = Collection::New();
    for (auto s : c.names) n->Add(Variant(s));
    for (auto& s : c.values) v->Add(s);
    EXPECT_EQ(Call(o, "Insert", {Variant(c.so), Variant(n), Variant(v), Variant("")}), c.result);
    EXPECT_EQ(Err(o), c.err);
  }
  // O1 from the preparation and O2 from the one successful case. The failed cases stored nothing.
  EXPECT_EQ(Count("SOHD"), 2);
}

// Covers an Insert whose last argument names an order to copy. Lines, material list and operations
// are written again under the new number and stamped with the new header's ADDBY in both user
// columns, whoever added the source rows.
TEST_P(SoOrder, InsertCopiesLinesMaterialListAndOperations) {
  Order("SRC");
  OrderLine("SRC", "P1");
  // Shows how Nulls are copied: the missing numbers are written as Null, the missing note as an
  // empty literal. The quote in the part number has to be doubled again in the copied statement.
  Sql("Insert Into SODT (SONO, PARTNO) Values ('SRC', 'P''2')");  // no numbers, no note
  Material("SRC", "C1");
  Operation("SRC", "P1", "R1");
  // The database kind decides what encloses the time stamps: # when SystemDatabase is left alone,
  // and an apostrophe for MSSQLSERVER. The rest of the expected text is the same for both.
  struct Case {
    const char* so;
    const char* kind;  // nullptr: the class's default
    char delimiter;
  } cases[] = {{"N1", nullptr, '#'}, {"N2", "MSSQLSERVER", '\''}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.so);
    auto o = Make("Gantor.CSOHD");
    if (c.kind) o->Let("SystemDatabase", Variant(c.kind));
    data::StatementRecorder rec;
    EXPECT_EQ(Call(o, "Insert",
                   {Variant(c.so), Variant(Names({"SONO", "SUBCNO", "ADDBY"})),
                    Variant(Values({Variant(c.so), Variant("SC1"), Variant("o'k")})), Variant("SRC")}),
              100);
    EXPECT_EQ(Err(o), 0);
    // The header's own statement is spelled "Insert Into" and is not among these, so the count of
    // 4 is made up of two lines, one material and one operation.
    auto texts = Naming(rec, "INSERT INTO");
    ASSERT_EQ(texts.size(), 4u);
    const std::string d(1, c.delimiter), so = c.so;
    // The time itself can't be known beforehand, so only its form is matched: year/month/day
    // hours:minutes:seconds with leading zeros, between the delimiters.
    const std::string stamp = d + "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}" + d;
    const std::string tail = "'o''k'," + stamp + ",'o''k'," + stamp + "\\)";
    const std::string expected[] = {
        "INSERT INTO SODT\\(SONO,PARTNO,MQTY,DQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT\\) VALUES\\('" + so +
            "','P''2',Null,Null,Null,''," + tail,
        "INSERT INTO SODT\\(SONO,PARTNO,MQTY,DQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT\\) VALUES\\('" + so +
            "','P1',10,1,2.5,'n'," + tail,
        "INSERT INTO SODTBOM\\(SONO,PARTNO,BOMLEVEL,QTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT\\) VALUES\\('" + so +
            "','C1',1,4,0.5,''," + tail,
        "INSERT INTO SODTROUTE\\(SONO,PARTNO,ROUTENO,SN,ROUTENM,UQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT\\) "
        "VALUES\\('" + so + "','P1','R1',1,'cut',2,0.3,''," + tail,
    };
    // The lines come in the order the database returns them.
    std::vector<std::string> sorted = texts;
    // Sorts just the two lines, whose order is open. P''2 goes before P1 because an apostrophe
    // sorts before a digit, which is the order of the expected texts. The material and the
    // operation keep their places, so the sequence of the three tables is still tested.
    std::sort(sorted.begin(), sorted.begin() + 2);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(std::regex_match(sorted[i], std::regex(expected[i]))) << sorted[i];
    // Reads the copies back, so the Null quantity and the stamped operation are known to have
    // reached the tables and not just the recorded texts.
    EXPECT_EQ(Count("SODT", "SONO='" + so + "' And MQTY Is Null"), 1);
    EXPECT_EQ(Count("SODTROUTE", "SONO='" + so + "' And ADDBY='o''k' And ADDDT Is Not Null"), 1);
  }
  // A copy of an order that does not exist stores the header alone.
  auto o = Make("Gantor.CSOHD");
  EXPECT_EQ(Call(o, "Insert",
                 {Variant("N3"), Variant(Names({"SONO", "SUBCNO"})), Variant(Values({Variant("N3"), Variant("SC1")})),
                  Variant("NONE")}),
            100);
  EXPECT_EQ(Count("SODT", "SONO='N3'"), 0);
  // A failing copy leaves nothing, the header included.
  Sql("Insert Into SODTBOM (SONO, PARTNO) Values ('N4', 'C1')");
  // The row stored for N4 beforehand collides with the copied material C1. By then the header and
  // both lines have been written, so the counts of 0 below hold only if all the inserts share one
  // transaction that is rolled back.
  EXPECT_EQ(Call(o, "Insert",
                 {Variant("N4"), Variant(Names({"SONO", "SUBCNO"})), Variant(Values({Variant("N4"), Variant("SC1")})),
                  Variant("SRC")}),
            0);
  EXPECT_NE(Err(o), 0);
  EXPECT_EQ(Count("SOHD", "SONO='N4'"), 0);
  EXPECT_EQ(Count("SODT", "SONO='N4'"), 0);
}

// The header goes first and its operations, material list and lines after it. The exact list also
// shows that no owner query is made for a user who has the delete right.
TEST_P(SoOrder, DeleteRemovesAllFourTables) {
  Order("O1");
  OrderLine("O1", "P1");
  Material("O1", "C1");
  Operation("O1", "P1", "R1");
  Order("O2");
  OrderLine("O2", "P1");
  auto o = Make("Gantor.CSOHD");
  data::StatementRecorder rec;
  EXPECT_EQ(Call(o, "Delete", {Variant("O1")}), 100);
  EXPECT_EQ(Naming(rec, "O1"), (std::vector<std::string>{
                                   "Delete From SOHD Where SONO='O1'", "Delete From SODTROUTE Where SONO='O1'",
                                   "Delete From SODTBOM Where SONO='O1'", "Delete From SODT Where SONO='O1' "}));
  // What remains is the header and the one line of O2, so none of the four deletes reached beyond
  // O1.
  EXPECT_EQ(Count("SOHD") + Count("SODT") + Count("SODTBOM") + Count("SODTROUTE"), 2);
  // u3 can delete only as the owner of an order, so O2, which was not added by u3, is refused with
  // 10000016.
  auto owner = Make("Gantor.CSOHD", "u3");
  EXPECT_EQ(Call(owner, "Delete", {Variant("O2")}), 0);
  EXPECT_EQ(Err(owner), 10000016);
}

TEST_P(SoOrder, LinesAndOperations) {
  Order("O1");
  // This material belongs to the last part of the test, where deleting a line has to empty the
  // order's list.
  Material("O1", "C1");
  auto lines = Make("Gantor.CSODT");
  // The part test comes before the existence test.
  EXPECT_EQ(Call(lines, "Insert",
                 {Variant("O1"), Variant("NOPE"), Variant(Names({"SONO", "PARTNO"})),
                  Variant(Values({Variant("O1"), Variant("NOPE")}))}),
            0);
  EXPECT_EQ(Err(lines), 10000023);
  EXPECT_EQ(Desc(lines), "Material is void! ");
  // The line is stored with a price of 3.5, so the 0 read after the operation inserts can only
  // come from them.
  EXPECT_EQ(Call(lines, "Insert",
                 {Variant("O1"), Variant("P1"), Variant(Names({"SONO", "PARTNO", "UPRICE"})),
                  Variant(Values({Variant("O1"), Variant("P1"), Variant(3.5)}))}),
            100);
  data::StatementRecorder rec;
  EXPECT_EQ(Call(lines, "Update",
                 {Variant("O1"), Variant("P1"), Variant(Names({"MQTY"})), Variant(Values({Variant(7)}))}),
            100);
  EXPECT_EQ(Naming(rec, "Update SODT"),
            (std::vector<std::string>{"Update SODT Set MQTY=7  WHERE SODT.SONO='O1'And  SODT.PARTNO='P1' "}));

  auto ops = Make("Gantor.CSODTROUTE");
  // Both helpers make new collections on each use, so that no case shares one with another.
  // Passing the route lets the values agree with the key argument.
  auto op_cols = [] { return Names({"SONO", "PARTNO", "ROUTENO", "MOTYPE", "ADDBY"}); };
  auto op_vals = [](const char* route) {
    return Values({Variant("O1"), Variant("P1"), Variant(route), Variant("MO2"), Variant("u1")});
  };
  // The order of the cases matters: "existing" expects 10000004 because the case before it has
  // stored R1. That case passes -1 as price flag and the statement test passes 1; both set the
  // line's price to 0, so the flag is not tied to one nonzero value.
  struct Case {
    const char* name;
    Args args;
    float result, err;
  } cases[] = {
      {"unknown route", {Variant("O1"), Variant("P1"), Variant("R9"), Variant(op_cols()), Variant(op_vals("R9")),
                         Variant(int16_t{1})}, 0, 10000023},
      {"misaligned collections", {Variant("O1"), Variant("P1"), Variant("R1"), Variant(op_cols()),
                                  Variant(Values({Variant("O1")})), Variant(int16_t{1})}, 0, 10000002},
      // A route of another part passes; the line's price becomes 0.
      {"route of another part", {Variant("O1"), Variant("P1"), Variant("R1"), Variant(op_cols()),
                                 Variant(op_vals("R1")), Variant(int16_t{-1})}, 100, 0},
      {"existing", {Variant("O1"), Variant("P1"), Variant("R1"), Variant(op_cols()), Variant(op_vals("R1")),
                    Variant(int16_t{0})}, 0, 10000004},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ops->Call("Insert", c.args).ToSingle(), c.result);
    EXPECT_EQ(Err(ops), c.err);
  }
  // Four inserts were tried and one was accepted.
  EXPECT_EQ(Count("SODTROUTE"), 1);
  EXPECT_EQ(Scalar("Select UPRICE From SODT Where SONO='O1'").ToDouble(), 0);
  // Update takes the type argument and ignores it.
  EXPECT_EQ(Call(ops, "Update",
                 {Variant("O1"), Variant("P1"), Variant("R1"), Variant("anything"), Variant(Names({"UQTY"})),
                  Variant(Values({Variant(9)}))}),
            100);
  EXPECT_EQ(Scalar("Select UQTY From SODTROUTE").ToDouble(), 9);

  // Delete's owner test looks only at operations marked "MO2".
  Operation("O1", "P1", "R2", "MO1", "u1");
  auto owner = Make("Gantor.CSODTROUTE", "u3");
  // The arguments stay in a variable because the call changes them: " P1 " comes back as "P1",
  // even though the delete is refused.
  Args marked{Variant("O1"), Variant(" P1 "), Variant("R1")};
  EXPECT_EQ(owner->Call("Delete", marked).ToSingle(), 0);
  EXPECT_EQ(Err(owner), 10000016);
  EXPECT_EQ(marked.values[1].ToString(), "P1");
  // u1 added R2, yet u3 may delete it. The owner query is limited to MO2 and finds no row for an
  // MO1 operation, and the delete then goes ahead. R1, marked MO2 and also added by u1, was
  // refused just before.
  Args other{Variant("O1"), Variant("P1 "), Variant("R2")};
  EXPECT_EQ(owner->Call("Delete", other).ToSingle(), 100);
  EXPECT_EQ(Count("SODTROUTE"), 1);

  // Deleting a line (even one the order lacks) empties the material list
  // and leaves the operations.
  EXPECT_EQ(Call(lines, "Delete", {Variant("O1"), Variant("NONE")}), 100);
  // The material list is emptied by the delete of the line NONE, although no line was removed:
  // P1's line and the operation R1 are still counted below.
  EXPECT_EQ(Count("SODTBOM"), 0);
  EXPECT_EQ(Count("SODT"), 1);
  EXPECT_EQ(Count("SODTROUTE"), 1);
}

TEST_P(SoOrder, MaterialListDelete) {
  // Both rows belong to u3, so the refusal of the whole list below can't be due to a row of
  // somebody else.
  Material("O1", "C1", "4", "u3");
  Material("O1", "P1", "4", "u3");
  auto owner = Make("Gantor.CSODTBOM", "u3");
  // The whole list needs the delete right itself.
  EXPECT_EQ(Call(owner, "Delete", {Variant("O1"), Variant("")}), 0);
  EXPECT_EQ(Err(owner), 10000016);
  // For a single part the owner column is enough, so the same user who was refused the list may
  // remove C1 and leaves P1.
  EXPECT_EQ(Call(owner, "Delete", {Variant("O1"), Variant("C1")}), 100);
  EXPECT_EQ(Count("SODTBOM"), 1);
  auto admin = Make("Gantor.CSODTBOM");
  data::StatementRecorder rec;
  EXPECT_EQ(Call(admin, "Delete", {Variant("O1"), Variant("")}), 100);
  // One statement without a part condition removes the list, and no owner query comes before it.
  EXPECT_EQ(Naming(rec, "SODTBOM"), (std::vector<std::string>{"Delete From SODTBOM  Where SONO='O1'"}));
  EXPECT_EQ(Count("SODTBOM"), 0);
}

// Reads append the row (with its part's columns where the class joins the
// part master) after the caller's items; a row whose part is gone is not
// found.
TEST_P(SoOrder, ReadsAndMaterialListRows) {
  auto list = Make("Gantor.CSODTBOM");
  auto cols = [] { return Names({"SONO", "PARTNO", "QTY", "ADDBY"}); };
  auto row = [](const char* part) { return Values({Variant("O1"), Variant(part), Variant(2), Variant("u1")}); };
  EXPECT_EQ(Call(list, "Insert", {Variant("O1"), Variant("C1"), Variant(cols()), Variant(row("C1"))}), 100);
  // The same key a second time gives 10000004. The insert of GONE further down succeeds although
  // PARTS has no such part: this class makes no part test, unlike the line class.
  EXPECT_EQ(Call(list, "Insert", {Variant("O1"), Variant("C1"), Variant(cols()), Variant(row("C1"))}), 0);
  EXPECT_EQ(Err(list), 10000004);
  EXPECT_EQ(Call(list, "Insert", {Variant("O1"), Variant("GONE"), Variant(cols()), Variant(row("GONE"))}), 100);
  data::StatementRecorder rec;
  EXPECT_EQ(Call(list, "Update", {Variant("O1"), Variant("C1"), Variant(Names({"QTY"})), Variant(Values({Variant(5)}))}),
            100);
  // Update first reads one row of the table and then writes. No owner query stands between them,
  // because this user has the update right itself.
  EXPECT_EQ(Naming(rec, "SODTBOM"), (std::vector<std::string>{"Select TOP 1 * From SODTBOM ",
                                                               "Update SODTBOM Set QTY=5  Where SODTBOM.SONO='O1' AND  "
                                                               "PARTNO='C1'"}));
  OrderLine("O1", "P1");
  OrderLine("O1", "GONE");
  Order("O1");
  // The sums are the table's own ten columns plus those joined from PARTS: four for the material
  // list (name, colour number, colour name, unit) and five for a line, which also reads
  // CATEGORYNO. The header joins nothing.
  struct Case {
    const char* progid;
    std::vector<Variant> keys;
    int columns;  // appended after the caller's one item; 0: not found
  } cases[] = {
      {"Gantor.CSODTBOM", {Variant("O1"), Variant("C1")}, 10 + 4},
      {"Gantor.CSODTBOM", {Variant("O1"), Variant("GONE")}, 0},
      {"Gantor.CSODT", {Variant("O1"), Variant("P1")}, 10 + 5},
      {"Gantor.CSODT", {Variant("O1"), Variant("GONE")}, 0},
      {"Gantor.CSOHD", {Variant("O1")}, 10},
      {"Gantor.CSOHD", {Variant("NONE")}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.progid) + " " + c.keys.back().ToString());
    auto o = Make(c.progid);
    // The caller's item has to stay in front of what Read appends: material C1 gives 1 + 14 = 15
    // names, and a row that is not found leaves the one.
    auto names = Names({"KEEP"});
    Args a;
    a.values = c.keys;
    a.values.push_back(Variant(names));
    a.values.push_back(Variant(Values({Variant(0)})));
    // Read returns 100 even when nothing is found. Only the error number 10000003 tells the two
    // outcomes apart, so a caller can't rely on the result.
    EXPECT_EQ(o->Call("Read", a).ToSingle(), 100);
    EXPECT_EQ(Err(o), c.columns ? 0 : 10000003);
    EXPECT_EQ(names->Count(), 1 + c.columns);
  }
}

TEST_P(SoOrder, InsertByRQMRP) {
  // u6 may insert but not delete. Replacing a list needs both rights, and this user shows that the
  // second is tested as well.
  AddUser("H6", "u6");
  Grant("H6", "MPS030SO", "01000000");  // insert without delete
  // Puts back five one-letter parts before each case. None of them is in a new list, so any
  // mixture of old and new rows shows in the comparison.
  auto old_list = [&] {
    Sql("Delete From SODTBOM");
    for (const char* p : {"A", "B", "C", "D", "E"}) Material("O'1", p);
  };
  // An err of -1 stands for any nonzero number, since the failed second insert reports the
  // database's own. In that case the old rows were already deleted and C1 was written once, so
  // finding A to E again proves the rollback. The empty recordset stops with 3021, the ADO number
  // for having no current record, and also keeps the old list.
  struct Case {
    const char* name;
    const char* user;
    std::vector<std::tuple<const char*, int, double>> rows;
    float result, err;
    bool rs_kept;
    const char* list;  // PARTNO|BOMLEVEL|QTY|ADDBY rows after
  } cases[] = {
      {"replaces the list", "u1", {{"C1", 1, 2.5}, {"P1", 2, 3}, {"X'", 1, 0.125}}, 100, 0, true,
       "C1|1|2.5|u1\nP1|2|3|u1\nX'|1|0.125|u1\n"},
      {"no insert right", "u2", {{"C1", 1, 1}}, 0, 10000016, false, "A\nB\nC\nD\nE\n"},
      {"no delete right", "u6", {{"C1", 1, 1}}, 0, 10000016, true, "A\nB\nC\nD\nE\n"},
      {"empty recordset", "u1", {}, 0, 3021, true, "A\nB\nC\nD\nE\n"},
      // A duplicate part fails the second insert: the old list stays.
      {"duplicate part", "u1", {{"C1", 1, 1}, {"C1", 2, 1}}, 0, -1, true, "A\nB\nC\nD\nE\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    old_list();
    auto o = Make("Gantor.CSODTBOM", c.user);
    auto rs = Requirement(c.rows);
    Args a{Variant("O'1"), Variant(rs)};
    EXPECT_EQ(o->Call("InsertByRQMRP", a).ToSingle(), c.result);
    if (c.err >= 0) EXPECT_EQ(Err(o), c.err);
    else EXPECT_NE(Err(o), 0);
    // The recordset is looked up in the argument and not in rs, because the call can take it away
    // from the caller: a missing insert right leaves no recordset there, while a missing delete
    // right leaves it in place.
    EXPECT_EQ(a.values[1].IsObject() && a.values[1].As<data::Recordset>() != nullptr, c.rs_kept);
    const bool replaced = c.result == 100;
    EXPECT_EQ(Rows(replaced ? "Select PARTNO, BOMLEVEL, QTY, ADDBY From SODTBOM Order By PARTNO"
                            : "Select PARTNO From SODTBOM Order By PARTNO"),
              c.list);
    if (replaced) {
      // The call walks the caller's own recordset and leaves it past the last row, so it has to be
      // moved back before it is read again.
      EXPECT_TRUE(rs->EOF());
      EXPECT_EQ(Count("SODTBOM", "EDITBY='u1' And ADDDT Is Not Null And EDITDT Is Not Null"), 3);
    }
  }
  // The statements: the old list goes in the transaction of the new rows,
  // whose BOMLEVEL is a text literal and whose time stamps have the fixed
  // form between the database kind's delimiters.
  for (const char* kind : {"MSACCESS", "MSSQLSERVER"}) {
    SCOPED_TRACE(kind);
    old_list();
    auto o = Make("Gantor.CSODTBOM");
    o->Let("SystemDatabase", Variant(kind));
    // A row without a quantity is written with a Null one.
    auto rs = Requirement({{"X'", 2, 0.125}, {"Y", 1, 0}});
    // Leaves the recordset on Y. The first insert expected below is still the one for X', so the
    // call has to go back to the first row by itself.
    rs->MoveLast();
    rs->Field("MRPQTY").SetValue(Variant::Null());
    data::StatementRecorder rec;
    Args a{Variant("O'1"), Variant(rs)};
    EXPECT_EQ(o->Call("InsertByRQMRP", a).ToSingle(), 100);
    auto texts = Naming(rec, "SODTBOM");
    // One delete and two inserts. A query on the table, for instance an existence test for each
    // row, would raise this count.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Delete From SODTBOM  Where SONO='O''1'");
    const std::string d = std::string(kind) == "MSACCESS" ? "#" : "'";
    const std::string stamp = d + "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}" + d;
    // For X' at level 2 the text holds 'X''' with the quote doubled, the level as '2' and the
    // quantity as a bare 0.125. The user is written twice, for EDITBY and ADDBY, and so is the
    // time.
    EXPECT_TRUE(std::regex_match(texts[1], std::regex("INSERT INTO SODTBOM\\(SONO,PARTNO,BOMLEVEL,QTY,EDITBY,ADDBY,"
                                                      "EDITDT,ADDDT\\)  Values\\('O''1','X''','2',0\\.125,'u1','u1'," +
                                                      stamp + "," + stamp + "\\)")))
        << texts[1];
    EXPECT_TRUE(std::regex_match(texts[2], std::regex("INSERT INTO SODTBOM\\(SONO,PARTNO,BOMLEVEL,QTY,EDITBY,ADDBY,"
                                                      "EDITDT,ADDDT\\)  Values\\('O''1','Y','1',Null,'u1','u1'," +
                                                      stamp + "," + stamp + "\\)")))
        << texts[2];
    EXPECT_EQ(Count("SODTBOM", "SONO='O''1' And PARTNO='Y' And QTY Is Null"), 1);
  }
}

// Runs each test once for every backend, so an expected text or count has to hold on all of them.
INSTANTIATE_TEST_SUITE_P(Db, SoOrder, test::Backends(), test::BackendName);

}  // namespace
}  // namespace subcontract_test
