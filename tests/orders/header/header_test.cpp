// The order header as the client drives it by ProgID: Read under the user's
// row filter, the ISDEFBOM conversion of Update, Insert copying another
// order's lines, ImportFromCO per part, and Delete with its cascade.
#include <gtest/gtest.h>

#include <regex>

#include "orders_db.h"

namespace orders_test {
namespace {

// Statement texts with the time stamps of the write replaced by T.
std::vector<std::string> Stamped(const std::vector<std::string>& texts) {
  static const std::regex stamp("([#'])\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\1");
  std::vector<std::string> out;
  for (auto& t : texts) out.push_back(std::regex_replace(t, stamp, "$1T$1"));
  return out;
}

class HeaderTest : public OrdersDb {
 protected:
  void SavedList(const std::string& order, int rows) {
    for (int i = 1; i <= rows; ++i)
      Sql("Insert Into MMODTBOM (CONO, PARTNO, BOMLEVEL, QTY, ADDBY) Values (" + vb::Quote(order) + ", 'S" +
          std::to_string(i) + "', 1, 1, 'u1')");
  }
  std::shared_ptr<Collection> Row(const char* no, const char* addby = nullptr) {
    return addby ? Values({Variant(no), Variant(0), Variant(addby)}) : Values({Variant(no), Variant(0)});
  }
};

TEST_P(HeaderTest, ReadUnderTheRowFilter) {
  Order("MINE", "0", "u3");
  Order("OTHER", "0", "u1");
  Grant("H3", "CO01COHD", "10000000");
  Sql("Update POWERDT Set FILTEREXP='ADDBY=''u3''' Where HDUSERID='H3'");
  struct C {
    const char* user;
    const char* order;
    Variant prog;
    bool found;
    std::string query;
  } cases[] = {
      {"u3", "MINE", Variant::Missing(), true, "Select COHD.* From COHD Where COHD.CONO='MINE' AND (ADDBY='u3')"},
      {"u3", "OTHER", Variant::Missing(), false, "Select COHD.* From COHD Where COHD.CONO='OTHER' AND (ADDBY='u3')"},
      {"u3", "OTHER", Variant(int16_t{2}), true, "Select COHD.* From COHD Where COHD.CONO='OTHER' "},
      {"u2", "OTHER", Variant::Missing(), true, "Select COHD.* From COHD Where COHD.CONO='OTHER' "},  // no rights row
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.order);
    auto o = Make("Velmora.CCOHD", c.user);
    auto names = Names({"KEEP"});
    data::StatementRecorder rec;
    Args a{Variant(c.order), Variant(names), Variant(Values({Variant(1)}))};
    if (!c.prog.IsMissing()) a.values.push_back(c.prog);
    EXPECT_EQ(o->Call("Read", a).ToSingle(), 100);
    EXPECT_EQ(Err(o), c.found ? 0 : 10000003);
    EXPECT_EQ(Statements(rec), std::vector<std::string>{c.query});
    // pProgID 2 asks for no rights at all.
    EXPECT_EQ(rec.texts().size(), c.prog.IsMissing() ? 2u : 1u);
    EXPECT_NE(AsCollection(a.values[1]), names);
    EXPECT_EQ(AsCollection(a.values[1])->Count(), c.found ? 18 : 0);
    EXPECT_EQ(names->Count(), 1);
  }
}

// The user's row filter enters the query only as one search condition: a
// stored filter that would reshape the statement is refused before it runs.
TEST_P(HeaderTest, RowFilterThatReshapesTheQueryIsRefused) {
  Order("O1");
  Grant("H3", "CO01COHD", "10000000");
  for (const char* filter : {"ADDBY='u3'; DELETE FROM COHD", "1=0) UNION SELECT * FROM COHD WHERE (1=1"}) {
    SCOPED_TRACE(filter);
    Sql(std::string("Update POWERDT Set FILTEREXP=") + vb::Quote(filter) + " Where HDUSERID='H3'");
    auto o = Make("Velmora.CCOHD", "u3");
    data::StatementRecorder rec;
    auto names = Names({"KEEP"});
    Args a{Variant("O1"), Variant(names), Variant(Values({Variant(1)}))};
    EXPECT_EQ(o->Call("Read", a).ToSingle(), 0);
    EXPECT_EQ(Err(o), static_cast<float>(data::kDbSyntax));
    EXPECT_TRUE(Statements(rec).empty());
    // The caller's collections stay.
    EXPECT_EQ(AsCollection(a.values[1]), names);
    EXPECT_EQ(names->Count(), 1);
    EXPECT_EQ(Count("COHD"), 1);
  }
}

// ISDEFBOM converts as a 16-bit whole number before anything is written; 0
// deletes the saved list in the UPDATE's transaction.
TEST_P(HeaderTest, IsDefBomConversion) {
  struct C {
    const char* name;
    std::vector<const char*> names;
    std::vector<Variant> values;
    float result, err;
    int saved_rows;
  } cases[] = {
      {"zero", {"ISDEFBOM"}, {Variant(0)}, 100, 0, 0},
      {"half rounds to even 0", {"ISDEFBOM"}, {Variant(0.5)}, 100, 0, 0},
      {"one and a half rounds to 2", {"ISDEFBOM"}, {Variant(1.5)}, 100, 0, 3},
      {"one", {"ISDEFBOM"}, {Variant("1")}, 100, 0, 3},
      {"no item", {"STATUS"}, {Variant("x")}, 100, 0, 3},
      {"lower-case name is no flag", {"isdefbom"}, {Variant(0)}, 100, 0, 3},
      {"empty text", {"STATUS", "ISDEFBOM"}, {Variant("changed"), Variant("")}, 0, 13, 3},
      {"out of range", {"STATUS", "ISDEFBOM"}, {Variant("changed"), Variant(40000)}, 0, 6, 3},
      {"Null", {"STATUS", "ISDEFBOM"}, {Variant("changed"), Variant::Null()}, 0, 94, 3},
  };
  auto o = Make("Velmora.CCOHD");
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From COHD");
    Sql("Delete From MMODTBOM");
    Order("O1");
    Sql("Update COHD Set ISDEFBOM=1, STATUS='old'");
    SavedList("O1", 3);
    SavedList("O2", 1);
    auto names = Collection::New();
    auto values = Collection::New();
    for (auto n : c.names) names->Add(Variant(n));
    for (auto& v : c.values) values->Add(v);
    Args a{Variant("O1"), Variant(names), Variant(values)};
    EXPECT_EQ(o->Call("Update", a).ToSingle(), c.result);
    EXPECT_EQ(Err(o), c.err);
    EXPECT_EQ(Count("MMODTBOM", "CONO='O1'"), c.saved_rows);
    EXPECT_EQ(Count("MMODTBOM", "CONO='O2'"), 1);
    if (c.result == 0) {
      EXPECT_EQ(Scalar("Select STATUS From COHD").ToString(), "old");
    }
  }
  // The statements of a flag set to 0, and an order that does not exist.
  data::StatementRecorder rec;
  Args a{Variant("O'NEIL"), Variant(Names({"ISDEFBOM"})), Variant(Values({Variant(0)}))};
  EXPECT_EQ(o->Call("Update", a).ToSingle(), 100);
  EXPECT_EQ(Statements(rec), (std::vector<std::string>{"Select top 1 * From COHD",
                                                       "Update COHD Set ISDEFBOM=0  Where COHD.CONO='O''NEIL'",
                                                       "DELETE FROM MMODTBOM WHERE CONO='O''NEIL'"}));
  // The saved list's delete fails: the header's UPDATE does not stay either.
  Sql("Drop Table MMODTBOM");
  Args failed{Variant("O1"), Variant(Names({"STATUS", "ISDEFBOM"})), Variant(Values({Variant("changed"), Variant(0)}))};
  EXPECT_EQ(o->Call("Update", failed).ToSingle(), 0);
  EXPECT_NE(Err(o), 0);
  EXPECT_EQ(Scalar("Select STATUS From COHD Where CONO='O1'").ToString(), "old");
}

// The status word of an Update chooses the right, compared exactly; a plain
// update and a Delete may be made up by the owner rule on the header, under
// the program that pProgID names.
TEST_P(HeaderTest, RightsOfUpdateAndDelete) {
  Grant("H3", "CO01COHD", "00100000");  // update only
  Grant("H4", "CO01COHD", "00001111");  // approve, cancel, finish, unapprove
  struct W {
    const char* user;
    Variant word;
    float result;
  } words[] = {
      {"u3", Variant::Missing(), 100}, {"u3", Variant(""), 100},         {"u3", Variant("approved"), 100},
      {"u3", Variant("APPROVED"), 0},  {"u3", Variant("FINISHED"), 0},   {"u4", Variant("APPROVED"), 100},
      {"u4", Variant("UNAPPROVED"), 100}, {"u4", Variant("CANCEL"), 100}, {"u4", Variant("FINISHED"), 100},
      {"u4", Variant("approved"), 0},  {"u4", Variant::Missing(), 0},
  };
  Order("O1");
  for (auto& w : words) {
    SCOPED_TRACE(std::string(w.user) + " " + (w.word.IsMissing() ? "(none)" : w.word.ToString()));
    Sql("Update COHD Set STATUS='old'");
    auto o = Make("Velmora.CCOHD", w.user);
    Args a{Variant("O1"), Variant(Names({"STATUS"})), Variant(Values({Variant("new")}))};
    if (!w.word.IsMissing()) a.values.push_back(w.word);
    EXPECT_EQ(o->Call("Update", a).ToSingle(), w.result);
    EXPECT_EQ(Err(o), w.result == 100 ? 0 : 10000016);
    EXPECT_EQ(Scalar("Select STATUS From COHD Where CONO='O1'").ToString(), w.result == 100 ? "new" : "old");
  }

  // The owner rule, here for the production-order program (pProgID 2):
  // both sides trimmed, case counts, a Null ADDBY and a missing order pass;
  // a status word has no owner alternative.
  Grant("H3", "MPS020MO", "01000000");
  Order("MINE", "0", " u3 ");
  Order("THEIRS", "0", "U3");
  Sql("Insert Into COHD (CONO, COPROP, STATUSSN) Values ('NOBODY', 1, 0)");
  struct C {
    const char* order;
    Variant word;
    float result;
  } cases[] = {{"MINE", Variant(""), 100},      {"THEIRS", Variant(""), 0}, {"NOBODY", Variant(""), 100},
               {"NONE", Variant(""), 100},      {"MINE", Variant("APPROVED"), 0}};
  auto owner = Make("Velmora.CCOHD", "u3");
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " " + c.word.ToString());
    data::StatementRecorder rec;
    Args u{Variant(c.order), Variant(Names({"STATUS"})), Variant(Values({Variant("by owner")})), c.word,
           Variant(int16_t{2})};
    EXPECT_EQ(owner->Call("Update", u).ToSingle(), c.result);
    EXPECT_EQ(Err(owner), c.result == 100 ? 0 : 10000016);
    if (c.word.ToString().empty()) {
      ASSERT_FALSE(Statements(rec).empty());
      EXPECT_EQ(Statements(rec)[0], std::string("Select ADDBY from COHD WHERE COHD.CONO='") + c.order + "'");
    } else {
      EXPECT_TRUE(Statements(rec).empty());
    }
  }
  EXPECT_EQ(Scalar("Select STATUS From COHD Where CONO='THEIRS'").IsNull(), true);
  EXPECT_EQ(Scalar("Select STATUS From COHD Where CONO='MINE'").ToString(), "by owner");
  for (auto& c : cases) {
    if (!c.word.ToString().empty()) continue;
    SCOPED_TRACE(std::string("Delete ") + c.order);
    data::StatementRecorder rec;
    Args d{Variant(c.order), Variant(int16_t{2})};
    EXPECT_EQ(owner->Call("Delete", d).ToSingle(), c.result);
    EXPECT_EQ(Err(owner), c.result == 100 ? 0 : 10000016);
    ASSERT_FALSE(Statements(rec).empty());
    EXPECT_EQ(Statements(rec)[0], std::string("Select ADDBY from COHD WHERE CONO='") + c.order + "' ");
  }
  EXPECT_EQ(Count("COHD", "CONO='THEIRS'"), 1);
  EXPECT_EQ(Count("COHD", "CONO IN ('MINE','NOBODY')"), 0);
  // Under the customer-order program u3 holds no delete right and no owner
  // flag.
  Args d{Variant("THEIRS")};
  EXPECT_EQ(owner->Call("Delete", d).ToSingle(), 0);
  EXPECT_EQ(Err(owner), 10000016);
}

TEST_P(HeaderTest, InsertCopiesTheLinesOfAnotherOrder) {
  Order("SRC");
  Sql("Insert Into CODETAIL (CONO, SN, PARTNO, CPONO, CPARTNO, COQTY, TEMPLETQTY, SAVEQTY, UPRICE, NOTES, ADDBY) "
      "Values ('SRC', 1, 'P1', 'PO-7', 'X1', 2, Null, 1, 9.5, Null, 'old')");
  Sql("Insert Into CODETAIL (CONO, SN, PARTNO, CPONO, CPARTNO, COQTY, TEMPLETQTY, SAVEQTY, UPRICE, NOTES, ADDBY) "
      "Values ('SRC', 3, 'P''2', Null, Null, 1.25, 3, Null, Null, 'it''s', 'old')");
  for (const char* kind : {"MSACCESS", "MSSQLSERVER"}) {
    SCOPED_TRACE(kind);
    Sql("Delete From CODETAIL Where CONO<>'SRC'");
    Sql("Delete From COHD Where CONO<>'SRC'");
    auto o = Make("Velmora.CCOHD");
    o->Let("SystemDatabase", Variant(kind));
    const char q = std::string(kind) == "MSACCESS" ? '#' : '\'';
    const std::string t = std::string(1, q) + "T" + q;
    data::StatementRecorder rec;
    Args a{Variant("NEW"), Variant(Names({"CONO", "COPROP", "ADDBY"})), Variant(Row("NEW", "O'Neil")), Variant("SRC")};
    EXPECT_EQ(o->Call("Insert", a).ToSingle(), 100) << Desc(o);
    const std::vector<std::string> expected = {
        "Select * From COHD where CONO='NEW'",
        "Insert Into COHD (CONO,COPROP,ADDBY) Values('NEW',0,'O''Neil')",
        "SELECT * FROM CODETAIL WHERE CONO='SRC'",
        "INSERT INTO CODETAIL(CONO,SN,PARTNO,CPONO,CPARTNO,COQTY,TEMPLETQTY,SAVEQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,"
        "EDITDT) VALUES('NEW',1,'P1','PO-7','X1',2,Null,1,9.5,'','O''Neil'," + t + ",'O''Neil'," + t + ")",
        "INSERT INTO CODETAIL(CONO,SN,PARTNO,CPONO,CPARTNO,COQTY,TEMPLETQTY,SAVEQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,"
        "EDITDT) VALUES('NEW',3,'P''2','','',1.25,3,Null,Null,'it''s','O''Neil'," + t + ",'O''Neil'," + t + ")",
    };
    EXPECT_EQ(Stamped(Statements(rec)), expected);
    EXPECT_EQ(Rows("Select SN, PARTNO, COQTY, TEMPLETQTY, SAVEQTY, UPRICE, ADDBY, EDITBY From CODETAIL "
                   "Where CONO='NEW' Order By SN"),
              "1|P1|2|NULL|1|9.5|O'Neil|O'Neil\n3|P'2|1.25|3|NULL|NULL|O'Neil|O'Neil\n");
    EXPECT_EQ(Count("CODETAIL", "CONO='NEW' And ADDDT Is Not Null And EDITDT Is Not Null"), 2);
  }
  auto o = Make("Velmora.CCOHD");
  // Without an ADDBY item the copies have an empty adder.
  Args bare{Variant("NEW2"), Variant(Names({"CONO", "COPROP"})), Variant(Row("NEW2")), Variant("SRC")};
  EXPECT_EQ(o->Call("Insert", bare).ToSingle(), 100);
  EXPECT_EQ(Count("CODETAIL", "CONO='NEW2' And ADDBY=''"), 2);
  // An order that exists: nothing written, nothing copied.
  Args again{Variant("NEW2"), Variant(Names({"CONO", "COPROP"})), Variant(Row("NEW2")), Variant("SRC")};
  EXPECT_EQ(o->Call("Insert", again).ToSingle(), 0);
  EXPECT_EQ(Err(o), 10000004);
  EXPECT_EQ(Count("CODETAIL", "CONO='NEW2'"), 2);
  // A source without lines: the header alone.
  Args empty{Variant("NEW3"), Variant(Names({"CONO", "COPROP"})), Variant(Row("NEW3")), Variant("NONE")};
  EXPECT_EQ(o->Call("Insert", empty).ToSingle(), 100);
  EXPECT_EQ(Count("COHD", "CONO='NEW3'"), 1);
  // Without the insert right: nothing is written.
  auto refused = Make("Velmora.CCOHD", "u2");
  Args denied{Variant("NEW4"), Variant(Names({"CONO", "COPROP"})), Variant(Row("NEW4")), Variant("SRC")};
  EXPECT_EQ(refused->Call("Insert", denied).ToSingle(), 0);
  EXPECT_EQ(Err(refused), 10000016);
  EXPECT_EQ(Count("COHD", "CONO='NEW4'"), 0);
  // A copied line that the table refuses (a line left under the new number
  // holds SN 3): neither the header nor any copied line stays.
  Sql("Insert Into CODETAIL (CONO, SN, NOTES) Values ('NEW5', 3, 'left')");
  Args clash{Variant("NEW5"), Variant(Names({"CONO", "COPROP"})), Variant(Row("NEW5")), Variant("SRC")};
  EXPECT_EQ(o->Call("Insert", clash).ToSingle(), 0);
  EXPECT_NE(Err(o), 0);
  EXPECT_EQ(Count("COHD", "CONO='NEW5'"), 0);
  EXPECT_EQ(State("NEW5"), "3:left");
}

// A customer order's parts come into a production order one line per part
// that the production order lacks.
TEST_P(HeaderTest, ImportFromCustomerOrder) {
  auto line = [&](const char* order, int sn, const char* part, const char* qty, const char* templet,
                  const char* cpart = "Null") {
    Sql(std::string("Insert Into CODETAIL (CONO, SN, PARTNO, CPARTNO, COQTY, TEMPLETQTY) Values ('") + order + "', " +
        std::to_string(sn) + ", " + part + ", " + cpart + ", " + qty + ", " + templet + ")");
  };
  line("C1", 1, "'PA'", "2", "1", "'X''A'");
  line("C1", 2, "'PB'", "Null", "3");
  line("C1", 3, "'PA'", "4", "Null", "'later'");
  line("C1", 4, "'PC'", "1", "0");
  line("C1", 5, "Null", "8", "0");
  line("C1", 7, "'PD'", "1", "Null");
  line("M1", 1, "'PC'", "5", "0");
  line("M1", 2, "Null", "1", "0");  // a line without a part does not stop the import
  auto o = Make("Velmora.CCOHD");
  data::StatementRecorder rec;
  Args a{Variant("M1"), Variant("C1")};
  EXPECT_EQ(o->Call("ImportFromCO", a), Variant(true)) << Desc(o);
  const auto texts = Statements(rec);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0],
            "SELECT SN,PARTNO,CPARTNO,COQTY,TEMPLETQTY FROM CODETAIL WHERE CONO='C1' AND PARTNO NOT IN(SELECT PARTNO "
            "FROM CODETAIL WHERE CONO='M1' AND PARTNO IS NOT NULL) ORDER BY SN");
  // SN 1 and 2 are the production order's: PA and PB go to its end, PD
  // keeps SN 7.
  EXPECT_EQ(Rows("Select SN, PARTNO, CPONO, CPARTNO, COQTY, TEMPLETQTY, SAVEQTY, ADDBY From CODETAIL "
                 "Where CONO='M1' Order By SN"),
            "1|PC|NULL|NULL|5|0|NULL|NULL\n2|NULL|NULL|NULL|1|0|NULL|NULL\n3|PA|C1|X'A|7|0|0|u1\n"
            "4|PB|C1||3|0|0|u1\n7|PD|C1||1|0|0|u1\n");
  // Every part is there now: True, nothing written.
  rec.clear();
  EXPECT_EQ(o->Call("ImportFromCO", a), Variant(true));
  EXPECT_EQ(Statements(rec).size(), 1u);
  EXPECT_EQ(Count("CODETAIL", "CONO='M1'"), 5);

  // An SN beyond the 16-bit line numbers: 6 before anything is written.
  line("M2", 32767, "'PZ'", "1", "0");
  line("C2", 32767, "'PY'", "1", "0");
  Args over{Variant("M2"), Variant("C2")};
  EXPECT_EQ(o->Call("ImportFromCO", over), Variant(false));
  EXPECT_EQ(Err(o), 6);
  EXPECT_EQ(Count("CODETAIL", "CONO='M2'"), 1);
  // Without the production-order program's update right: refused.
  Grant("H3", "MPS020MO", "01010000");
  auto weak = Make("Velmora.CCOHD", "u3");
  Args refused{Variant("M3"), Variant("C1")};
  EXPECT_EQ(weak->Call("ImportFromCO", refused), Variant(false));
  EXPECT_EQ(Err(weak), 10000016);
  EXPECT_EQ(Count("CODETAIL", "CONO='M3'"), 0);
}

// Lines of one part spelled in two cases are one part, as the database
// compares them: one new line with their summed quantity, spelled as the
// part's PARTS row, or as the first line where the part has none.
TEST_P(HeaderTest, ImportFromCustomerOrderOnePartWhateverItsCase) {
  Sql("Insert Into PARTS (PARTNO) Values ('P1')");
  struct Line {
    int sn;
    const char* part;
    double qty, templet;
  } lines[] = {{1, "p1", 2, 1}, {2, "q1", 4, 0}, {3, "P1", 3, 0}, {4, "Q1", 5, 0}, {5, "r1", 1, 0}};
  for (const auto& l : lines)
    Sql("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, TEMPLETQTY) Values ('C1', " + std::to_string(l.sn) + ", '" +
        l.part + "', " + vb::FormatDouble(l.qty) + ", " + vb::FormatDouble(l.templet) + ")");
  Sql("Insert Into CODETAIL (CONO, SN, PARTNO, COQTY, TEMPLETQTY) Values ('M1', 9, 'R1', 1, 0)");
  auto o = Make("Velmora.CCOHD");
  Args a{Variant("M1"), Variant("C1")};
  ASSERT_EQ(o->Call("ImportFromCO", a), Variant(true)) << Desc(o);
  // The part's sum as the database forms it, against the lines written.
  EXPECT_EQ(Rows("Select SUM(COQTY+TEMPLETQTY) From CODETAIL Where CONO='C1' And PARTNO='p1'"), "6\n");
  EXPECT_EQ(Rows("Select SN, PARTNO, COQTY From CODETAIL Where CONO='M1' Order By SN"),
            "1|P1|6\n2|q1|9\n9|R1|1\n");
}

TEST_P(HeaderTest, DeleteWithItsCascade) {
  auto fill = [&](const std::string& order) {
    Order(order);
    Lines(order, {1, 2});
    SavedList(order, 2);
    Sql("Insert Into MMONOTES (CONO, SN, NOTES) Values (" + vb::Quote(order) + ", 1, 'n')");
    Sql("Insert Into CONOTE (CONO, NOTES) Values (" + vb::Quote(order) + ", 'n')");
  };
  auto left = [&](const std::string& order) {
    std::string out;
    for (const char* t : {"COHD", "CODETAIL", "MMODTBOM", "MMONOTES", "CONOTE"})
      out += std::to_string(Count(t, "CONO=" + vb::Quote(order)));
    return out;
  };
  fill("O'NEIL");
  fill("KEEP");
  auto o = Make("Velmora.CCOHD");
  data::StatementRecorder rec;
  Args a{Variant("  O'NEIL ")};
  EXPECT_EQ(o->Call("Delete", a).ToSingle(), 100);
  EXPECT_EQ(a.values[0].ToString(), "O'NEIL");
  EXPECT_EQ(Statements(rec), (std::vector<std::string>{
                                 "SELECT VERNO FROM COHD WHERE CONO='O''NEIL'", "Delete From COHD Where CONO='O''NEIL' ",
                                 "Delete From CODETAIL Where CONO='O''NEIL' ", "DELETE FROM MMODTBOM WHERE CONO='O''NEIL'",
                                 "DELETE FROM MMONOTES WHERE CONO='O''NEIL'", "DELETE FROM CONOTE WHERE CONO='O''NEIL'"}));
  EXPECT_EQ(left("O'NEIL"), "00000");
  EXPECT_EQ(left("KEEP"), "12211");

  // A production order's note stays.
  fill("MO");
  Args mo{Variant("MO"), Variant(int16_t{2})};
  EXPECT_EQ(o->Call("Delete", mo).ToSingle(), 100);
  EXPECT_EQ(left("MO"), "00001");

  // A verified order stays whole; VERNO 0 or Null is no lock.
  for (const char* verno : {"1", "0", "Null"}) {
    SCOPED_TRACE(verno);
    fill("V");
    Sql(std::string("Update COHD Set VERNO=") + verno + " Where CONO='V'");
    Args v{Variant("V")};
    const bool locked = std::string(verno) == "1";
    EXPECT_EQ(o->Call("Delete", v).ToSingle(), locked ? 0 : 100);
    EXPECT_EQ(Err(o), locked ? 10000008 : 0);
    EXPECT_EQ(left("V"), locked ? "12211" : "00000");
    Sql("Delete From CONOTE Where CONO='V'");
    Sql("Delete From COHD Where CONO='V'");
    Sql("Delete From CODETAIL Where CONO='V'");
    Sql("Delete From MMODTBOM Where CONO='V'");
    Sql("Delete From MMONOTES Where CONO='V'");
  }

  // The fourth statement fails: nothing of the cascade stays deleted.
  Sql("Drop Table MMONOTES");
  Args f{Variant("KEEP")};
  EXPECT_EQ(o->Call("Delete", f).ToSingle(), 0);
  EXPECT_NE(Err(o), 0);
  EXPECT_EQ(Count("COHD", "CONO='KEEP'"), 1);
  EXPECT_EQ(Count("CODETAIL", "CONO='KEEP'"), 2);
  EXPECT_EQ(Count("MMODTBOM", "CONO='KEEP'"), 2);
}

// An Insert refused by a rights row without the insert right reports
// 10000016 in every order class (only the master lists copy what the rights
// check left), and nothing is written.
TEST_P(HeaderTest, InsertRefusedByARightsRow) {
  Order("O1");
  for (const char* prog : {"CO01COHD", "MPS020MO", "CO02CONOTE"}) Grant("H3", prog, "10111111");
  auto cols = [] { return Variant(Names({"CONO", "SN"})); };
  auto vals = [] { return Variant(Values({Variant("O2"), Variant(1)})); };
  struct C {
    const char* progid;
    Args args;
  } cases[] = {
      {"Velmora.CCOHD", Args{Variant("O2"), Variant(Names({"CONO"})), Variant(Values({Variant("O2")}))}},
      {"Velmora.CCODT", Args{Variant("O1"), Variant(1), cols(), vals()}},
      {"Velmora.CCODT", Args{Variant("O1"), Variant(1), cols(), vals(), Variant(int16_t{2})}},
      {"Velmora.CMONOTE", Args{Variant("O1"), Variant(1), cols(), vals()}},
      {"Velmora.CCONOTE", Args{Variant("O2"), Variant(Names({"CONO"})), Variant(Values({Variant("O2")}))}},
      {"Velmora.CCODTBOM",
       Args{Variant("O1"), Variant("P1"), Variant(Names({"CONO", "PARTNO"})), Variant(Values({Variant("O1"), Variant("P1")}))}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.progid);
    auto o = Make(c.progid, "u3");
    EXPECT_EQ(o->Call("Insert", c.args).ToSingle(), 0);
    EXPECT_EQ(Err(o), 10000016);
    EXPECT_NE(Desc(o), "");
  }
  EXPECT_EQ(Count("COHD"), 1);
  EXPECT_EQ(Count("CODETAIL") + Count("MMONOTES") + Count("CONOTE") + Count("MMODTBOM"), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, HeaderTest, test::Backends(), test::BackendName);

}  // namespace
}  // namespace orders_test
