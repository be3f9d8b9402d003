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

class SoOrder : public SubcontractDb {
 protected:
  void SetUp() override {
    SubcontractDb::SetUp();
    Subcontractor("SC1", "D1");
    Part("P1");
    Part("C1");
    Sql("Insert Into PROUTES (PARTNO, SN, ROUTENO, ROUTENM) Values ('OTHER', 1, 'R1', 'cut')");
  }
  std::shared_ptr<data::Recordset> Requirement(const std::vector<std::tuple<const char*, int, double>>& rows) {
    auto rs = std::make_shared<data::Recordset>();
    rs->SetCursorLocation(data::adUseClient);
    rs->Open("Select TEMPMRP.BOMLEVEL,PARTS.PARTNO,TEMPMRP.REQQTY1 AS MRPQTY From TEMPMRP INNER JOIN PARTS ON "
             "TEMPMRP.PARTNO2=PARTS.PARTNO WHERE PARTS.PARTNO=''",
             cn_, data::adOpenStatic, data::adLockBatchOptimistic);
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

// The status word chooses the right; "UPDATE" in any case applies the
// material-list rule, which keeps the list only for a SOBOMTAG of "S" (or
// Null, or none given).
TEST_P(SoOrder, StatusWordsAndTheMaterialListRule) {
  AddUser("H5", "u5");
  Grant("H5", "MPS030SO", "00101000");  // update, approve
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
    Sql("Delete From SOHD");
    Sql("Delete From SODTBOM");
    Order("O'1");
    Material("O'1", "C1");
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

TEST_P(SoOrder, InsertChecksTheSubcontractorFirst) {
  Order("O1");
  auto o = Make("Gantor.CSOHD");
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
  EXPECT_EQ(Count("SOHD"), 2);
}

TEST_P(SoOrder, InsertCopiesLinesMaterialListAndOperations) {
  Order("SRC");
  OrderLine("SRC", "P1");
  Sql("Insert Into SODT (SONO, PARTNO) Values ('SRC', 'P''2')");  // no numbers, no note
  Material("SRC", "C1");
  Operation("SRC", "P1", "R1");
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
    auto texts = Naming(rec, "INSERT INTO");
    ASSERT_EQ(texts.size(), 4u);
    const std::string d(1, c.delimiter), so = c.so;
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
    std::sort(sorted.begin(), sorted.begin() + 2);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(std::regex_match(sorted[i], std::regex(expected[i]))) << sorted[i];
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
  EXPECT_EQ(Call(o, "Insert",
                 {Variant("N4"), Variant(Names({"SONO", "SUBCNO"})), Variant(Values({Variant("N4"), Variant("SC1")})),
                  Variant("SRC")}),
            0);
  EXPECT_NE(Err(o), 0);
  EXPECT_EQ(Count("SOHD", "SONO='N4'"), 0);
  EXPECT_EQ(Count("SODT", "SONO='N4'"), 0);
}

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
  EXPECT_EQ(Count("SOHD") + Count("SODT") + Count("SODTBOM") + Count("SODTROUTE"), 2);
  auto owner = Make("Gantor.CSOHD", "u3");
  EXPECT_EQ(Call(owner, "Delete", {Variant("O2")}), 0);
  EXPECT_EQ(Err(owner), 10000016);
}

TEST_P(SoOrder, LinesAndOperations) {
  Order("O1");
  Material("O1", "C1");
  auto lines = Make("Gantor.CSODT");
  // The part test comes before the existence test.
  EXPECT_EQ(Call(lines, "Insert",
                 {Variant("O1"), Variant("NOPE"), Variant(Names({"SONO", "PARTNO"})),
                  Variant(Values({Variant("O1"), Variant("NOPE")}))}),
            0);
  EXPECT_EQ(Err(lines), 10000023);
  EXPECT_EQ(Desc(lines), "Material is void! ");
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
  auto op_cols = [] { return Names({"SONO", "PARTNO", "ROUTENO", "MOTYPE", "ADDBY"}); };
  auto op_vals = [](const char* route) {
    return Values({Variant("O1"), Variant("P1"), Variant(route), Variant("MO2"), Variant("u1")});
  };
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
  Args marked{Variant("O1"), Variant(" P1 "), Variant("R1")};
  EXPECT_EQ(owner->Call("Delete", marked).ToSingle(), 0);
  EXPECT_EQ(Err(owner), 10000016);
  EXPECT_EQ(marked.values[1].ToString(), "P1");
  Args other{Variant("O1"), Variant("P1 "), Variant("R2")};
  EXPECT_EQ(owner->Call("Delete", other).ToSingle(), 100);
  EXPECT_EQ(Count("SODTROUTE"), 1);

  // Deleting a line (even one the order lacks) empties the material list
  // and leaves the operations.
  EXPECT_EQ(Call(lines, "Delete", {Variant("O1"), Variant("NONE")}), 100);
  EXPECT_EQ(Count("SODTBOM"), 0);
  EXPECT_EQ(Count("SODT"), 1);
  EXPECT_EQ(Count("SODTROUTE"), 1);
}

TEST_P(SoOrder, MaterialListDelete) {
  Material("O1", "C1", "4", "u3");
  Material("O1", "P1", "4", "u3");
  auto owner = Make("Gantor.CSODTBOM", "u3");
  // The whole list needs the delete right itself.
  EXPECT_EQ(Call(owner, "Delete", {Variant("O1"), Variant("")}), 0);
  EXPECT_EQ(Err(owner), 10000016);
  EXPECT_EQ(Call(owner, "Delete", {Variant("O1"), Variant("C1")}), 100);
  EXPECT_EQ(Count("SODTBOM"), 1);
  auto admin = Make("Gantor.CSODTBOM");
  data::StatementRecorder rec;
  EXPECT_EQ(Call(admin, "Delete", {Variant("O1"), Variant("")}), 100);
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
  EXPECT_EQ(Call(list, "Insert", {Variant("O1"), Variant("C1"), Variant(cols()), Variant(row("C1"))}), 0);
  EXPECT_EQ(Err(list), 10000004);
  EXPECT_EQ(Call(list, "Insert", {Variant("O1"), Variant("GONE"), Variant(cols()), Variant(row("GONE"))}), 100);
  data::StatementRecorder rec;
  EXPECT_EQ(Call(list, "Update", {Variant("O1"), Variant("C1"), Variant(Names({"QTY"})), Variant(Values({Variant(5)}))}),
            100);
  EXPECT_EQ(Naming(rec, "SODTBOM"), (std::vector<std::string>{"Select TOP 1 * From SODTBOM ",
                                                               "Update SODTBOM Set QTY=5  Where SODTBOM.SONO='O1' AND  "
                                                               "PARTNO='C1'"}));
  OrderLine("O1", "P1");
  OrderLine("O1", "GONE");
  Order("O1");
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
    auto names = Names({"KEEP"});
    Args a;
    a.values = c.keys;
    a.values.push_back(Variant(names));
    a.values.push_back(Variant(Values({Variant(0)})));
    EXPECT_EQ(o->Call("Read", a).ToSingle(), 100);
    EXPECT_EQ(Err(o), c.columns ? 0 : 10000003);
    EXPECT_EQ(names->Count(), 1 + c.columns);
  }
}

TEST_P(SoOrder, InsertByRQMRP) {
  AddUser("H6", "u6");
  Grant("H6", "MPS030SO", "01000000");  // insert without delete
  auto old_list = [&] {
    Sql("Delete From SODTBOM");
    for (const char* p : {"A", "B", "C", "D", "E"}) Material("O'1", p);
  };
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
    EXPECT_EQ(a.values[1].IsObject() && a.values[1].As<data::Recordset>() != nullptr, c.rs_kept);
    const bool replaced = c.result == 100;
    EXPECT_EQ(Rows(replaced ? "Select PARTNO, BOMLEVEL, QTY, ADDBY From SODTBOM Order By PARTNO"
                            : "Select PARTNO From SODTBOM Order By PARTNO"),
              c.list);
    if (replaced) {
      EXPECT_TRUE(rs->EOF());
      EXPECT_EQ(Count("SODTBOM", "EDITBY='u1' And ADDDT Is Not Null And EDITDT Is Not Null"), 3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Db, SoOrder, test::Backends(), test::BackendName);

}  // namespace
}  // namespace subcontract_test
