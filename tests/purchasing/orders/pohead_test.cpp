// The purchase order header as a client drives it by ProgID: Read's new
// collections, the supplier check and the status words of Update, Insert
// with the copy of another order's lines, and Delete with its lines.
#include <gtest/gtest.h>

#include <regex>

#include "purchasing_db.h"

namespace purchasing_test {
namespace {

class PoHead : public PurchasingDb {
 protected:
  void SetUp() override {
    PurchasingDb::SetUp();
    // These two are the known suppliers; S9, used below, has no row. The quote in O'S tests the
    // lookup and the written value together.
    Supplier("S1");
    Supplier("O'S");
  }
  // The status word is a separate argument and not one of the columns, so a test can combine any
  // word with any values.
  float Update(const ObjectPtr& o, const std::string& po, std::shared_ptr<Collection> n,
               std::shared_ptr<Collection> v, const std::string& word = "") {
    Args a{Variant(po), Variant(n), Variant(v), Variant(word)};
    return o->Call("Update", a).ToSingle();
  }
  float Insert(const ObjectPtr& o, const std::string& po, std::shared_ptr<Collection> n,
               std::shared_ptr<Collection> v, const std::string& copy = "") {
    Args a{Variant(po), Variant(n), Variant(v), Variant(copy)};
    return o->Call("Insert", a).ToSingle();
  }
  // The column name goes into the statement as it is, while the order number is quoted. Pass only
  // plain column names.
  Variant Column(const std::string& po, const std::string& column) {
    return Scalar("Select " + column + " From POHD Where PONO=" + Q(po));
  }
};

TEST_P(PoHead, ReadReplacesTheCollectionsInEveryCase) {
  Header("PO'1");
  auto o = Make("Ardune.CPOHEAD");
  auto names = Names({"KEEP"});
  auto values = Values({Variant(1)});
  data::StatementRecorder rec;
  Args miss{Variant("NONE"), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", miss).ToSingle(), 100);
  EXPECT_EQ(Err(o), 10000003);
  // Even a miss replaces the caller's collections, here by empty ones, where both master classes
  // leave them alone. Code that holds on to the old collection sees no change in it.
  EXPECT_NE(AsCollection(miss.values[1]), names);
  EXPECT_EQ(AsCollection(miss.values[1])->Count(), 0);
  EXPECT_EQ(AsCollection(miss.values[2])->Count(), 0);
  EXPECT_EQ(names->Count(), 1);

  Args hit{Variant("PO'1"), Variant(names), Variant(values)};
  EXPECT_EQ(o->Call("Read", hit).ToSingle(), 100);
  EXPECT_EQ(Err(o), 0);
  auto got = AsCollection(hit.values[1]);
  // Nine columns and no KEEP: the row goes into a new collection instead of being appended to the
  // caller's.
  ASSERT_EQ(got->Count(), 9);
  EXPECT_EQ(got->Item(Variant(1)).ToString(), "PONO");
  EXPECT_EQ(AsCollection(hit.values[2])->Item(Variant(1)).ToString(), "PO'1");
  // The texts end in a blank, which is part of the comparison.
  EXPECT_EQ(Naming(rec, "POHD"), (std::vector<std::string>{"Select POHD.* From POHD Where POHD.PONO='NONE' ",
                                                            "Select POHD.* From POHD Where POHD.PONO='PO''1' "}));
}

TEST_P(PoHead, SupplierCheckOfUpdate) {
  Header("PO1");
  auto o = Make("Ardune.CPOHEAD");
  // All cases update the same order in sequence, so a refused one must leave the supplier of the
  // case before it: after "unknown" the column still holds O'S.
  struct Case {
    const char* name;
    // The check looks for the name SUPPLIERNO in exactly these capitals. Spelt SupplierNO the item
    // is not checked, but the database still takes it as the same column, so S9 is stored. With
    // the name given twice, the first value S9 decides and the known S1 behind it does not help.
    std::vector<const char*> names;
    std::vector<Variant> values;
    float result, err;
    // nullptr stands for a Null column after a successful update; after a refused one it means
    // that the supplier is not compared.
    const char* supplier_after;
  } cases[] = {
      {"known", {"SUPPLIERNO"}, {Variant("O'S")}, 100, 0, "O'S"},
      {"unknown", {"CURRENCYNM", "SUPPLIERNO"}, {Variant("EUR"), Variant("S9")}, 0, 10000028, "O'S"},
      {"other case is no supplier item", {"SupplierNO"}, {Variant("S9")}, 100, 0, "S9"},
      {"empty", {"SUPPLIERNO"}, {Variant("")}, 100, 0, ""},
      {"Null", {"SUPPLIERNO"}, {Variant::Null()}, 100, 0, nullptr},
      {"first item counts", {"SUPPLIERNO", "SUPPLIERNO"}, {Variant("S9"), Variant("S1")}, 0, 10000028, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto n = Collection::New();
    auto v = Collection::New();
    for (auto s : c.names) n->Add(Variant(s));
    for (auto& s : c.values) v->Add(s);
    EXPECT_EQ(Update(o, "PO1", n, v), c.result);
    EXPECT_EQ(Err(o), c.err);
    if (c.err == 10000028) {
      EXPECT_EQ(Desc(o), "Supplier is void! ");
      // In "unknown" the currency comes before the supplier in the collections, so a Null here
      // shows that the check precedes the whole write.
      EXPECT_TRUE(Column("PO1", "CURRENCYNM").IsNull());  // nothing written
    }
    if (c.supplier_after) EXPECT_EQ(Column("PO1", "SUPPLIERNO").ToString(), c.supplier_after);
    else if (c.err == 0) { EXPECT_TRUE(Column("PO1", "SUPPLIERNO").IsNull()); }
  }
}

TEST_P(PoHead, StatusWordsChooseTheRight) {
  Header("MINE", "u5");
  Header("THEIRS", "u1");
  AddUser("H5", "u5");
  AddUser("H6", "u6");
  // This user's own grants are added on top of the fixture's users, so that the approve right and
  // the owner rule can be told apart in one user.
  Grant("H5", "PO010PO", "01001000");  // owner, approve
  Grant("H6", "PO010PO", "00100000");  // update only
  // The expected result follows from the right the word selects. With APPROVED u5 may change a
  // foreign order, because the approve right asks for no owner; with CANCEL the same user is
  // refused even on an own order, because being the owner does not replace that right.
  struct Case {
    const char* user;
    const char* word;
    const char* po;
    float result;
  } cases[] = {
      {"u5", "APPROVED", "THEIRS", 100},  // its own right, no owner test
      {"u5", "UNAPPROVED", "MINE", 0},    // no owner alternative
      {"u5", "CANCEL", "MINE", 0},
      {"u5", "FINISHED", "MINE", 0},
      {"u5", "approved", "MINE", 100},    // lower case: a plain update, by the owner rule
      {"u5", "approved", "THEIRS", 0},
      {"u5", "", "MINE", 100},
      {"u6", "", "THEIRS", 100},
      {"u6", "APPROVED", "THEIRS", 0},
      {"u1", "CANCEL", "THEIRS", 100},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.word + " " + c.po);
    auto o = Make("Ardune.CPOHEAD", c.user);
    // Every order is set back to 0 first, so a 7 found afterwards can only come from this case's
    // call.
    Sql("Update POHD Set STATUSSN=0");
    EXPECT_EQ(Update(o, c.po, Names({"STATUSSN"}), Values({Variant(7)}), c.word), c.result);
    EXPECT_EQ(Err(o), c.result == 100 ? 0 : 10000016);
    // The word only chooses the right: the columns are written as given.
    EXPECT_EQ(Column(c.po, "STATUSSN").ToLong(), c.result == 100 ? 7 : 0);
  }
  // An order that does not exist: 100 and nothing changes.
  auto o = Make("Ardune.CPOHEAD");
  EXPECT_EQ(Update(o, "NONE", Names({"STATUSSN"}), Values({Variant(1)})), 100);
  EXPECT_EQ(Count("POHD"), 2);
  // Two names and one value are refused by their counts, with nothing written.
  EXPECT_EQ(Update(o, "MINE", Names({"STATUSSN", "ADDBY"}), Values({Variant(1)})), 0);
  EXPECT_EQ(Err(o), 10000002);
}

// The statements of Insert and of an Update with a supplier, run by u3,
// who holds only the owner (and insert) column.
TEST_P(PoHead, StatementsOfInsertAndUpdate) {
  // A user with full rights would not cause the query for ADDBY; u3 does, so the list shows where
  // the owner test stands.
  auto o = Make("Ardune.CPOHEAD", "u3");
  data::StatementRecorder rec;
  EXPECT_EQ(Insert(o, "PO'9", Names({"PONO", "ADDBY"}), Values({Variant("PO'9"), Variant("u3")})), 100);
  EXPECT_EQ(Update(o, "PO'9", Names({"SUPPLIERNO"}), Values({Variant("O'S")})), 100);
  EXPECT_EQ(Err(o), 0);
  // The first two texts belong to Insert, the other four to Update, which tests the owner, then
  // looks up the supplier, then opens one row of POHD and writes. An update refused by the owner
  // rule thus need not reach the supplier lookup.
  EXPECT_EQ(Naming(rec, ""), (std::vector<std::string>{
                                 "Select * From POHD where PONO='PO''9'",
                                 "Insert Into POHD (PONO,ADDBY) Values('PO''9','u3')",
                                 "Select ADDBY from POHD WHERE POHD.PONO='PO''9'",
                                 "Select top 1 * From SUPPLIERS WHERE SUPPLIERS.SUPPLIERNO='O''S'",
                                 "Select top 1 * From POHD",
                                 "Update POHD Set SUPPLIERNO='O''S'  Where POHD.PONO='PO''9'",
                             }));
}

struct CopyCase {
  const char* name;
  const char* system_database;  // nullptr: the class's default
  std::vector<const char*> names;
  // The first value must be the new order's number: the test reads it from here for the call and
  // for all its checks.
  std::vector<Variant> values;
  // The SQL text expected for the adder, quotes included. It is used for ADDBY and for EDITBY of
  // each copied line.
  std::string adder_literal;
  // The character around date literals: # with the default kind and with MSACCESS, a single quote
  // with MSSQLSERVER.
  char delimiter;
};

TEST_P(PoHead, InsertCopiesTheLinesOfAnotherOrder) {
  Part("P1");
  Header("SRC");
  Line("SRC", 1);
  // The numbers 1, 3 and 7 leave gaps, which the copy must keep and not close. P'2 has no PARTS
  // row, so the copy also shows that it makes no part check.
  Line("SRC", 3, "P'2");
  // A line without numbers and texts.
  Sql("Insert Into PODT (PONO, SN, PARTNO) Values ('SRC', 7, 'P1')");
  const CopyCase cases[] = {
      {"default kind", nullptr, {"PONO", "ADDBY"}, {Variant("N1"), Variant("o'k")}, "'o''k'", '#'},
      {"other kind", "MSSQLSERVER", {"PONO", "ADDBY"}, {Variant("N2"), Variant("u1")}, "'u1'", '\''},
      {"no adder", "MSACCESS", {"PONO"}, {Variant("N3")}, "''", '#'},
      {"Null adder", "", {"PONO", "ADDBY"}, {Variant("N4"), Variant::Null()}, "''", '\''},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = Make("Ardune.CPOHEAD");
    // The property is left untouched for nullptr, so that case tests the value a new object starts
    // with.
    if (c.system_database) o->Let("SystemDatabase", Variant(c.system_database));
    auto n = Collection::New();
    auto v = Collection::New();
    for (auto s : c.names) n->Add(Variant(s));
    for (auto& s : c.values) v->Add(s);
    const std::string po = v->Item(Variant(1)).ToString();
    data::StatementRecorder rec;
    EXPECT_EQ(Insert(o, po, n, v, "SRC"), 100);
    EXPECT_EQ(Err(o), 0);
    auto texts = Naming(rec, "PODT");
    // ASSERT protects the indexing below: one select of the source lines and one insert for each
    // of the three.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "SELECT * FROM PODT WHERE PONO='SRC'");
    const std::string d(1, c.delimiter);
    // The time of the copy is not known in advance, so its form is matched: four, two and two
    // digits with slashes, a blank, and the time with colons.
    const std::string stamp = d + "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}" + d;
    // This text and the tail are regular expressions, hence the escaped brackets.
    const std::string head =
        "INSERT INTO PODT\\(PONO,SN,CONO,PARTNO,POQTY,DEDUCTQTY,UPRICE,NOTES,ADDBY,ADDDT,EDITBY,EDITDT\\) VALUES\\('" +
        po + "',";
    // The adder goes into the expression unescaped. That works for these literals; one with a dot
    // or a bracket would need escaping.
    const std::string& adder = c.adder_literal;
    const std::string tail = adder + "," + stamp + "," + adder + "," + stamp + "\\)";
    EXPECT_TRUE(std::regex_match(texts[1], std::regex(head + "1,'','P1',10,0,2.5,'L1'," + tail))) << texts[1];
    EXPECT_TRUE(std::regex_match(texts[2], std::regex(head + "3,'','P''2',10,0,2.5,'L3'," + tail))) << texts[2];
    // The line with Nulls shows how each kind is copied: the quantities and the price become the
    // word Null, while the texts CONO and NOTES become ''.
    EXPECT_TRUE(std::regex_match(texts[3], std::regex(head + "7,'','P1',Null,Null,Null,''," + tail))) << texts[3];
    EXPECT_EQ(Lines(po), "1:L1 3:L3 7:");
    // The missing quantity must arrive as Null and not as 0.
    EXPECT_EQ(Count("PODT", "PONO=" + Q(po) + " And POQTY Is Null"), 1);
    EXPECT_EQ(Count("PODT", "PONO=" + Q(po) + " And ADDBY=EDITBY And ADDDT Is Not Null"), 3);
  }
}

TEST_P(PoHead, InsertEdges) {
  Header("EMPTY");
  Header("PO1");
  auto o = Make("Ardune.CPOHEAD");
  // A source without lines: the header alone.
  EXPECT_EQ(Insert(o, "N1", Names({"PONO"}), Values({Variant("N1")}), "EMPTY"), 100);
  EXPECT_EQ(Count("POHD", "PONO='N1'"), 1);
  // An existing number.
  EXPECT_EQ(Insert(o, "PO1", Names({"PONO"}), Values({Variant("PO1")})), 0);
  EXPECT_EQ(Err(o), 10000004);
  // Insert checks no supplier.
  EXPECT_EQ(Insert(o, "N2", Names({"PONO", "SUPPLIERNO"}), Values({Variant("N2"), Variant("S9")})), 100);
  // A failing copy stores nothing: the header goes with the lines.
  Sql("Insert Into PODT (PONO, SN, PARTNO) Values ('PO1', 1, 'P1')");
  Sql("Insert Into PODT (PONO, SN, PARTNO) Values ('N3', 1, 'P1')");
  EXPECT_EQ(Insert(o, "N3", Names({"PONO"}), Values({Variant("N3")}), "PO1"), 0);
  EXPECT_NE(Err(o), 0);
  // The header was already inserted when the copy failed, so a count of 0 shows that both run in
  // one transaction.
  EXPECT_EQ(Count("POHD", "PONO='N3'"), 0);
  // No insert right.
  auto nobody = Make("Ardune.CPOHEAD", "u2");
  EXPECT_EQ(Insert(nobody, "N4", Names({"PONO"}), Values({Variant("N4")})), 0);
  EXPECT_EQ(Err(nobody), 10000016);
  EXPECT_EQ(Count("POHD", "PONO='N4'"), 0);
  // A rights row whose insert column is 0: the header and the lines report
  // 10000016 themselves.
  AddUser("H4", "u4");
  Grant("H4", "PO010PO", "10110000");
  // The line insert below names P1. With the part on file, an unknown part cannot be the cause of
  // the refusal.
  Part("P1");
  auto head = Make("Ardune.CPOHEAD", "u4");
  EXPECT_EQ(Insert(head, "N4", Names({"PONO"}), Values({Variant("N4")})), 0);
  EXPECT_EQ(Err(head), 10000016);
  EXPECT_EQ(Desc(head), "Power limited,can't pass!");
  auto lines = Make("Ardune.CPODETAIL", "u4");
  Args line{Variant("N4"), Variant(int32_t{1}), Variant("P1"), Variant(Names({"PONO", "SN", "PARTNO"})),
            Variant(Values({Variant("N4"), Variant(1), Variant("P1")}))};
  EXPECT_EQ(lines->Call("Insert", line).ToSingle(), 0);
  EXPECT_EQ(Err(lines), 10000016);
  // Counts are not negative, so a sum of 0 means that neither table got a row.
  EXPECT_EQ(Count("POHD", "PONO='N4'") + Count("PODT", "PONO='N4'"), 0);
}

TEST_P(PoHead, DeleteRemovesTheLinesAndHandsBackTheTrimmedNumber) {
  Header("PO'1");
  Line("PO'1", 1);
  Line("PO'1", 2);
  Header("PO2");
  Line("PO2", 1);
  auto o = Make("Ardune.CPOHEAD");
  data::StatementRecorder rec;
  Args a{Variant("  PO'1 ")};
  EXPECT_EQ(o->Call("Delete", a).ToSingle(), 100);
  // The trimmed number is written back into the caller's argument. The line class and both masters
  // trim, if at all, without changing it.
  EXPECT_EQ(a.values[0].ToString(), "PO'1");
  // The filter is the number in its quoted form, which both deletes contain. The header goes
  // first, then the lines.
  EXPECT_EQ(Naming(rec, "PO''1"), (std::vector<std::string>{"Delete From POHD Where PONO='PO''1' ",
                                                          "Delete From PODT Where PONO='PO''1' "}));
  // PO2 and its line remain, so both deletes were limited to the one order.
  EXPECT_EQ(Count("POHD"), 1);
  EXPECT_EQ(Count("PODT"), 1);
  // The owner rule on the header's adder.
  auto owner = Make("Ardune.CPOHEAD", "u3");
  // Clearing the recorder keeps the statements of the first Delete out of the next comparison.
  rec.clear();
  EXPECT_EQ(owner->Call("Delete", {Variant("PO2")}).ToSingle(), 0);
  EXPECT_EQ(Err(owner), 10000016);
  // The lookup of the adder is the only statement on POHD: the refusal comes before anything is
  // deleted.
  EXPECT_EQ(Naming(rec, "POHD"), (std::vector<std::string>{"Select ADDBY from POHD WHERE PONO='PO2' "}));
  EXPECT_EQ(Count("POHD"), 1);
}

INSTANTIATE_TEST_SUITE_P(Db, PoHead, test::Backends(), test::BackendName);

}  // namespace
}  // namespace purchasing_test
