// Recordsets: field types (also on empty results), dates and text
// comparison in the database, navigation and its errors, Sort, clones that
// share rows, and detached or standalone recordsets edited in memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "data_test_util.h"
#include "erp/registry.h"
#include "erp/vb.h"

using namespace erp;
using namespace erp::data;
using erp::test::ExpectError;

namespace {

// Checks recordsets on each backend the suite is instantiated for, plus one case built purely in
// memory. SetUp opens the shared connection and creates an empty PARTS table; a case then inserts
// its rows, opens a recordset through Query and usually flattens one column with Column to compare
// whole orderings at once. Edits need two things in this order: a lock type other than read-only,
// chosen at open, and a recordset detached from its connection. Navigation, sorting and edits then
// act on rows the recordset holds, which clones share while keeping a position and order of their
// own.
class RecordsetTest : public test::DbTest {
 protected:
  // PARTS starts without rows, so a case that needs data inserts it itself. The CREATE TABLE has
  // no guard for an existing table, so the database must not hold PARTS yet.
  void SetUp() override {
    cn = test::Open(ConnectionString());
    test::CreateParts(*cn);
  }
  // Five parts: PARTNO P1..P5, LEVELN 2,1,2,1,2 and PARTNM with mixed case.
  void FiveParts() {
    // The dates mix # and quote delimiters, slashes and dashes, and values with and without a
    // time, so the date cases cover how each form is read. P1 and P4 share the day 2024/01/05, P1
    // at midnight and P4 at 10:30, which tells an equality test from a test of the day. NOTES, SN,
    // PRICE and ISOK stay null.
    const char* rows[] = {
        "('P1','bolt',2,1.5,#2024/01/05#)", "('P2','Nut',1,2.5,'2024-01-04')", "('P3','axle',2,0.5,'2023/12/31 08:00:00')",
        "('P4','Gear',1,4,#2024/01/05 10:30#)", "('P5','nut',2,3,'2024/02/01')"};
    for (const char* r : rows) cn->Execute(std::string("Insert Into PARTS (PARTNO,PARTNM,LEVELN,QTY,ADDDT) Values ") + r);
  }
  // The cursor location is set before Open, while the recordset is still closed. The defaults give
  // a static cursor, whose RecordCount is the real number of rows, and a read-only lock; cases
  // that edit must pass another lock.
  std::shared_ptr<Recordset> Query(const std::string& sql, int32_t location = adUseServer,
                                   int32_t cursor = adOpenStatic, int32_t lock = adLockReadOnly) {
    auto rs = std::make_shared<Recordset>();
    rs->SetCursorLocation(location);
    rs->Open(sql, cn, cursor, lock);
    return rs;
  }
  // Starts from the first row whatever the position was, so it can be called again after a new
  // sort, and leaves the recordset at EOF. A caller that reads a field afterwards has to move
  // first.
  std::vector<std::string> Column(Recordset& rs, const char* name) {
    std::vector<std::string> out;
    // MoveFirst raises kAdoEofBof on a recordset without rows, so an empty one returns an empty
    // list here.
    if (rs.RecordCount() == 0) return out;
    rs.MoveFirst();
    while (!rs.EOF()) {
      out.push_back(rs.Field(name).Value().ToString());
      rs.MoveNext();
    }
    return out;
  }
  std::shared_ptr<Connection> cn;
};

using Names = std::vector<std::string>;

TEST_P(RecordsetTest, FieldTypesAreKnownOnAnEmptyResult) {
  // The entries follow the column order of CreateParts, because the loop below compares by
  // position. The sizes of the two VARCHAR columns are their declared lengths, 20 and 40; the
  // numeric, date and boolean columns have a fixed size per type.
  struct Expect {
    const char* name;
    int32_t type;
    int32_t size;
  } expect[] = {{"PARTNO", adVarWChar, 20}, {"PARTNM", adVarWChar, 40}, {"NOTES", adLongVarWChar, 536870910},
                {"LEVELN", adInteger, 4},   {"SN", adSmallInt, 2},      {"QTY", adDouble, 8},
                {"PRICE", adCurrency, 8},   {"ADDDT", adDate, 8},       {"ISOK", adBoolean, 2}};
  // No row is inserted in this case, so there is no value to infer a type from: types and sizes
  // have to come from the column declarations.
  for (const char* sql : {"Select top 1 * From PARTS", "Select * From PARTS Where PARTNO=''"}) {
    auto rs = Query(sql);
    EXPECT_TRUE(rs->EOF() && rs->BOF());
    ASSERT_EQ(rs->FieldCount(), 9);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(rs->Field(i).Name(), expect[i].name);
      // PostgreSQL's text type has no length: its backend takes text
      // columns' types and sizes from the schema, not from this table.
      if (IsPostgres() && (expect[i].type == adVarWChar || expect[i].type == adLongVarWChar)) continue;
      EXPECT_EQ(rs->Field(i).Type(), expect[i].type) << expect[i].name;
      EXPECT_EQ(rs->Field(i).DefinedSize(), expect[i].size) << expect[i].name;
    }
    // Looking up the field works without a row; it is reading its value that raises.
    ExpectError([&] { rs->Field("PARTNO").Value(); }, kAdoEofBof, ErrorText(kAdoEofBof));
  }
}

TEST_P(RecordsetTest, ValuesComeAsTheirTypes) {
  // The schema has no boolean column, and PostgreSQL's boolean takes no
  // integer 1: there the row leaves ISOK out (its type is checked above).
  if (IsPostgres())
    cn->Execute(
        "Insert Into PARTS (PARTNO,PARTNM,NOTES,LEVELN,SN,QTY,PRICE,ADDDT) "
        "Values ('A','n','memo',7,3,1.25,12.3456,'2024/03/04 05:06:07')");
  else
    cn->Execute("Insert Into PARTS Values ('A','n','memo',7,3,1.25,12.3456,'2024/03/04 05:06:07',1)");
  cn->Execute("Insert Into PARTS (PARTNO) Values ('B')");
  auto rs = Query("Select * From PARTS Order By PARTNO");
  EXPECT_EQ(rs->Field("PARTNO").Value(), Variant("A"));
  EXPECT_EQ(rs->Field("NOTES").Value(), Variant("memo"));
  EXPECT_EQ(rs->Field("LEVELN").Value(), Variant(int32_t{7}));
  EXPECT_EQ(rs->Field("SN").Value(), Variant(int16_t{3}));
  EXPECT_EQ(rs->Field("QTY").Value(), Variant(1.25));
  // Currency holds ten-thousandths as an integer, so 12.3456 is 123456.
  EXPECT_EQ(rs->Field("PRICE").Value(), Variant(Currency{123456}));
  EXPECT_EQ(rs->Field("ADDDT").Value(), Variant(vb::MakeDate(2024, 3, 4, 5, 6, 7)));
  if (!IsPostgres()) {
    EXPECT_EQ(rs->Field("ISOK").Value(), Variant(true));
  }
  rs->MoveNext();
  // Starts at 1 because PARTNO, column 0, is the only one row B was given.
  for (int i = 1; i < 9; ++i) EXPECT_TRUE(rs->Field(i).Value().IsNull()) << rs->Field(i).Name();
  // Expression columns take their type from their values.
  auto ex = Query("Select Count(*) As N, Sum(QTY) As S, Max(PARTNM) As M From PARTS");
  // Count takes in both rows, giving 2 as a 32-bit integer. Sum skips B's null QTY and stays a
  // double.
  EXPECT_EQ(ex->Field("N").Type(), adInteger);
  EXPECT_EQ(ex->Field("N").Value(), Variant(int32_t{2}));
  EXPECT_EQ(ex->Field("S").Type(), adDouble);
  EXPECT_EQ(ex->Field("M").Type(), adVarWChar);
}

TEST_P(RecordsetTest, DatesCompareAndSortAsDates) {
  FiveParts();
  EXPECT_EQ(Column(*Query("Select PARTNO From PARTS Order By ADDDT"), "PARTNO"),
            (Names{"P3", "P2", "P1", "P4", "P5"}));
  // A midnight literal in any fixed form matches the date stored at midnight.
  for (const char* lit : {"#2024/01/05#", "'2024/01/05'", "'2024-1-5'", "#01/05/2024#", "'2024/01/05 00:00:00'"})
    EXPECT_EQ(Column(*Query(std::string("Select PARTNO From PARTS Where ADDDT=") + lit), "PARTNO"), (Names{"P1"}))
        << lit;
  // P4 counts as later than the literal because of its time of 10:30, while P1, stored at
  // midnight, equals it and is left out.
  EXPECT_EQ(Column(*Query("Select PARTNO From PARTS Where ADDDT>#2024/01/05# Order By PARTNO"), "PARTNO"),
            (Names{"P4", "P5"}));
  EXPECT_EQ(Column(*Query("Select PARTNO From PARTS Where ADDDT<='2024/01/04' Order By PARTNO"), "PARTNO"),
            (Names{"P2", "P3"}));
  EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS Where YEAR(ADDDT)<YEAR('2024/01/01')"), 1);
  // Matches P1 and P4: the day is taken from the date without regard to the time.
  EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS Where MONTH(ADDDT)=1 And DAY(ADDDT)=5"), 2);
  auto rs = Query("Select ADDDT From PARTS Where PARTNO='P4'");
  EXPECT_EQ(rs->Field(0).Value(), Variant(vb::MakeDate(2024, 1, 5, 10, 30, 0)));
  if (!IsPostgres()) {
    // The stored text is the canonical form.
    auto raw = Query("Select ADDDT || '' As T From PARTS Order By PARTNO");
    // Joining an empty text to the column makes it an expression, so the stored text comes back
    // instead of a date. P2 was inserted with dashes and is stored with slashes; a midnight value
    // has no time part, and P4's 10:30 has gained its seconds.
    EXPECT_EQ(Column(*raw, "T"), (Names{"2024/01/05", "2024/01/04", "2023/12/31 08:00:00", "2024/01/05 10:30:00",
                                        "2024/02/01"}));
  }
}

// The case-blind match comes from the column declarations, COLLATE NOCASE on SQLite and citext on
// PostgreSQL. It holds for the key column as well as for PARTNM. SetSort differs: it compares
// case-sensitively in memory.
TEST_P(RecordsetTest, TextComparisonIgnoresCase) {
  FiveParts();
  EXPECT_EQ(Column(*Query("Select PARTNO From PARTS Where PARTNM='NUT' Order By PARTNO"), "PARTNO"),
            (Names{"P2", "P5"}));
  EXPECT_EQ(Column(*Query("Select PARTNO From PARTS Where PARTNO='p3'"), "PARTNO"), (Names{"P3"}));
}

TEST_P(RecordsetTest, LiteralsKeepTheirMeaningAcrossRepeatedTexts) {
  // Statements that differ only in their values run the same way each
  // time: quotes inside values, column positions in ORDER BY, literal
  // select items and their names.
  cn->Execute("Insert Into PARTS (PARTNO, PARTNM, LEVELN) Values ('A', 'it''s', 2)");
  cn->Execute("Insert Into PARTS (PARTNO, PARTNM, LEVELN) Values ('B', 'plain', 1)");
  // The second round repeats each text exactly, so a statement kept from the first round must give
  // the same answer as a new one.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Column(*Query("Select PARTNO From PARTS Where PARTNM='it''s'"), "PARTNO"), (Names{"A"}));
    EXPECT_EQ(Column(*Query("Select PARTNO From PARTS Where PARTNM='plain'"), "PARTNO"), (Names{"B"}));
    // The 2 is a column position and has to stay in the text. Bound as a value like the literals
    // of a condition, it would be a constant and order nothing; here LEVELN 1 puts B before A.
    EXPECT_EQ(Column(*Query("Select PARTNO, LEVELN From PARTS Order By 2"), "PARTNO"), (Names{"B", "A"}));
    EXPECT_EQ(Column(*Query("Select PARTNO, LEVELN From PARTS Order By 1 DESC"), "PARTNO"), (Names{"B", "A"}));
    auto rs = Query("Select 'x' As K, 7 As N From PARTS Where LEVELN=2");
    EXPECT_EQ(rs->Field("K").Value(), Variant("x"));
    EXPECT_EQ(rs->Field("N").Value().ToLong(), 7);
    EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS Where LEVELN>=1 And LEVELN<2.5"), 2);
  }
}

// The expected values all derive from P1's PARTNM, 'bolt', except R, the last character of its
// key, and I. Mid counts from 1, so two characters from position 2 are "ol". IsNull takes two
// arguments here and returns the second, since NOTES is null.
TEST_P(RecordsetTest, JetFunctionsWork) {
  FiveParts();
  auto rs = Query(
      "Select Left(PARTNM,2) As L, Right(PARTNO,1) As R, Len(PARTNM) As N, UCase(PARTNM) As U, "
      "IsNull(NOTES,'none') As I, Mid(PARTNM,2,2) As M From PARTS Where PARTNO='P1'");
  EXPECT_EQ(rs->Field("L").Value(), Variant("bo"));
  EXPECT_EQ(rs->Field("R").Value(), Variant("1"));
  EXPECT_EQ(rs->Field("N").Value().ToLong(), 4);
  EXPECT_EQ(rs->Field("U").Value(), Variant("BOLT"));
  EXPECT_EQ(rs->Field("I").Value(), Variant("none"));
  EXPECT_EQ(rs->Field("M").Value(), Variant("ol"));
}

TEST_P(RecordsetTest, NavigationAndItsErrors) {
  FiveParts();
  auto rs = Query("Select * From PARTS Order By PARTNO");
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_FALSE(rs->BOF());
  EXPECT_EQ(rs->Field("partno").Value(), Variant("P1"));
  rs->Move(2);
  EXPECT_EQ(rs->Field(0).Value(), Variant("P3"));
  rs->MoveLast();
  EXPECT_EQ(rs->Field(0).Value(), Variant("P5"));
  rs->MoveNext();
  EXPECT_TRUE(rs->EOF());
  // Moving onto EOF is allowed; it is the next step from there that raises. BOF behaves the same
  // way below.
  ExpectError([&] { rs->MoveNext(); }, kAdoEofBof, ErrorText(kAdoEofBof));
  ExpectError([&] { rs->Field(0).Value(); }, kAdoEofBof);
  // EOF lies one place past the last row, so a single step back lands on P5.
  rs->MovePrevious();
  EXPECT_EQ(rs->Field(0).Value(), Variant("P5"));
  // Ten steps back from the fifth row overshoot the start. The move stops at BOF without an error,
  // and only a further step back raises.
  rs->Move(-10);
  EXPECT_TRUE(rs->BOF());
  EXPECT_FALSE(rs->EOF());
  ExpectError([&] { rs->MovePrevious(); }, kAdoEofBof);
  ExpectError([&] { rs->Move(-1); }, kAdoEofBof);
  // BOF counts as the place before the first row, so three steps forward reach the third row, P3,
  // not the fourth.
  rs->Move(3);
  EXPECT_EQ(rs->Field(0).Value(), Variant("P3"));
  rs->MoveFirst();
  EXPECT_EQ(rs->Field(0).Value(), Variant("P1"));
  ExpectError([&] { rs->Field("NOPE"); }, kAdoNotFound, ErrorText(kAdoNotFound));
  // PARTS has nine columns, indexed 0 to 8, so 9 is the first index out of range.
  ExpectError([&] { rs->Field(9); }, kAdoNotFound);
  auto empty = Query("Select * From PARTS Where PARTNO='none'");
  EXPECT_EQ(empty->RecordCount(), 0);
  ExpectError([&] { empty->MoveFirst(); }, kAdoEofBof);
  rs->Close();
  ExpectError([&] { rs->MoveFirst(); }, kAdoObjectClosed, ErrorText(kAdoObjectClosed));
  ExpectError([&] { rs->RecordCount(); }, kAdoObjectClosed);
  EXPECT_EQ(rs->State(), adStateClosed);
  rs->Open("Select * From PARTS", cn, adOpenStatic, adLockReadOnly);  // one recordset, one query after another
  EXPECT_EQ(rs->RecordCount(), 5);
  // An open recordset refuses another Open; it has to be closed first, as it was before the
  // previous one.
  ExpectError([&] { rs->Open("Select * From PARTS", cn, adOpenStatic, adLockReadOnly); }, kAdoObjectOpen);
}

TEST_P(RecordsetTest, FieldObjectsFollowTheCursor) {
  FiveParts();
  auto rs = Query("Select PARTNO From PARTS Order By PARTNO");
  // The field object is taken while the cursor is on P1 but refers to the recordset, not to that
  // row, so after MoveNext it reads P2. Once the recordset is closed it can no longer be read.
  auto f = rs->FieldsObject()->Item(Variant("PARTNO"));
  rs->MoveNext();
  EXPECT_EQ(f->Value(), Variant("P2"));
  rs->Close();
  ExpectError([&] { f->Value(); }, kAdoObjectClosed);
}

TEST_P(RecordsetTest, DuplicateNamesTheFirstWins) {
  cn->Execute(test::Ddl(*cn, "Create Table BOM (PARTNO VARCHAR(20) COLLATE NOCASE, QTY DOUBLE)"));
  cn->Execute("Insert Into PARTS (PARTNO, QTY) Values ('A', 1)");
  cn->Execute("Insert Into BOM Values ('A', 9)");
  auto rs = Query("Select PARTS.*, BOM.* From PARTS Inner Join BOM On PARTS.PARTNO=BOM.PARTNO");
  // Nine columns of PARTS and two of BOM, with PARTNO and QTY appearing twice. A lookup by name
  // stops at the first match, the QTY at index 5; the one from BOM can be reached only by its
  // index, 10.
  EXPECT_EQ(rs->FieldCount(), 11);
  EXPECT_EQ(rs->Field("QTY").Value(), Variant(1.0));
  EXPECT_EQ(rs->Field(10).Name(), "QTY");
  EXPECT_EQ(rs->Field(10).Value(), Variant(9.0));
}

TEST_P(RecordsetTest, SortByKeysIsStableAndStaysSet) {
  FiveParts();
  auto rs = Query("Select * From PARTS Order By PARTNO", adUseClient);
  rs->SetSort("LEVELN DESC, PARTNM");
  EXPECT_EQ(rs->Sort(), "LEVELN DESC, PARTNM");
  EXPECT_EQ(Column(*rs, "PARTNO"), (Names{"P3", "P1", "P5", "P4", "P2"}));  // binary: "Gear" < "Nut"
  rs->SetSort("LEVELN");  // equal keys keep the order of the result
  // The previous sort had left P4 before P2. Finding P2 first again shows that ties go back to the
  // statement's order and do not build on the last sort.
  EXPECT_EQ(Column(*rs, "PARTNO"), (Names{"P2", "P4", "P1", "P3", "P5"}));
  rs->SetSort("ADDDT DESC");
  EXPECT_EQ(Column(*rs, "PARTNO"), (Names{"P5", "P4", "P1", "P2", "P3"}));
  EXPECT_EQ(rs->Sort(), "ADDDT DESC");
  rs->SetSort("");
  EXPECT_EQ(Column(*rs, "PARTNO"), (Names{"P1", "P2", "P3", "P4", "P5"}));
  ExpectError([&] { rs->SetSort("NOPE"); }, kAdoNotFound);
}

TEST_P(RecordsetTest, SortOfManyRowsKeepsTheOrderOfValueComparison) {
  // Nulls, ties, dates and texts over several keys, one descending: the
  // sort orders as SortCompare does, ties in the statement's order. The
  // texts differ early, late (past eight bytes), in length only, and in
  // bytes above 127.
  const char* tails[] = {"", "a", "B", "\xc3\xa9", "abcdefgh", "abcdefghi", "abcdefgh2", "abcdefgh10"};
  // The differing moduli make nulls, prefixes, suffixes and dates fall in many combinations. Row
  // 4, for instance, gets an accented prefix, then 4, then "abcdefgh", while row 7 has a null
  // PARTNM. Keys run from P1000 to P1299, all of one width, so ordering by PARTNO gives the order
  // of insertion.
  for (int i = 0; i < 300; ++i) {
    const std::string name =
        i % 7 == 0 ? "NULL"
                   : std::string(i % 4 ? "'n" : "'\xc3\xa9") + std::to_string(i % 5) + tails[i % 8] +
                         (i % 3 ? "" : "x") + "'";
    const std::string level = i % 11 == 0 ? "NULL" : std::to_string(i % 4);
    const std::string day = i % 13 == 0 ? "NULL" : "'2024-01-" + std::to_string(10 + i % 9) + "'";
    cn->Execute("Insert Into PARTS (PARTNO,PARTNM,LEVELN,QTY,ADDDT) Values ('P" + std::to_string(1000 + i) + "'," +
                name + "," + level + "," + std::to_string(i % 6) + ".5," + day + ")");
  }
  auto rs = Query("Select PARTNO, PARTNM, LEVELN, QTY, ADDDT From PARTS Order By PARTNO", adUseClient);
  std::vector<std::vector<Variant>> rows;
  for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
    rows.push_back({rs->Field("PARTNO").Value(), rs->Field("PARTNM").Value(), rs->Field("LEVELN").Value(),
                    rs->Field("ADDDT").Value()});
  // Builds the expected order independently of the recordset's own sort. The sort must be stable,
  // because full ties are expected in the order the rows were fetched.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    for (int k : {1, 2, 3}) {
      int c = SortCompare(a[k], b[k]);
      // Index 2 is LEVELN, the descending key, so its comparison is turned round. The indexes
      // follow the order in which the values were pushed above, with PARTNO at 0 used only to name
      // the row.
      if (c != 0) return k == 2 ? c > 0 : c < 0;
    }
    return false;
  });
  Names expected;
  for (const auto& r : rows) expected.push_back(r[0].ToString());
  rs->SetSort("PARTNM, LEVELN DESC, ADDDT");
  EXPECT_EQ(Column(*rs, "PARTNO"), expected);
}

TEST_P(RecordsetTest, ClonesShareRowsButNotCursorOrSort) {
  FiveParts();
  auto rs = Query("Select PARTNO, LEVELN, QTY From PARTS Order By PARTNO", adUseClient, adOpenStatic,
                  adLockBatchOptimistic);
  // Detaching comes before the edits below, since a connected recordset refuses them.
  rs->SetActiveConnection(nullptr);
  auto walk = rs->Clone(adLockUnspecified);
  // With adLockUnspecified the clone takes over the lock type of its source; the read-only clone
  // at the end shows that an explicit one replaces it.
  EXPECT_EQ(walk->LockType(), adLockBatchOptimistic);
  rs->SetSort("QTY DESC");
  EXPECT_EQ(walk->Field("PARTNO").Value(), Variant("P1"));   // the clone keeps the statement's order
  // Setting a sort puts the cursor on the first row of the new order, P4 with the largest QTY, 4.
  // The clone's cursor does not move.
  EXPECT_EQ(rs->Field("PARTNO").Value(), Variant("P4"));
  // A row deleted through the sorted recordset is not visited by the walk.
  rs->MoveNext();  // P5
  rs->Delete();
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_EQ(walk->RecordCount(), 4);
  // Delete leaves the cursor on the removed row, so reading fails until it moves to a row that
  // still exists.
  ExpectError([&] { rs->Field(0).Value(); }, kAdoEofBof);
  EXPECT_EQ(Column(*walk, "PARTNO"), (Names{"P1", "P2", "P3", "P4"}));
  // A value changed or a row added through one is seen through the other.
  rs->MoveFirst();
  // The first row by QTY is P4, so that is the row changed. The integer 10 is converted to the
  // column's type, and the clone reads it back as the double 10.0.
  rs->Field("QTY").SetValue(Variant(10));
  rs->AddNew();
  rs->Field("PARTNO").SetValue(Variant("P9"));
  // P9 is visible to the clone although Update was not called after AddNew. It comes last because
  // the clone follows the statement's order, with new rows at the end.
  EXPECT_EQ(Column(*walk, "PARTNO"), (Names{"P1", "P2", "P3", "P4", "P9"}));
  walk->MoveFirst();
  // Column left the clone at EOF, hence the MoveFirst. Three steps from P1 then reach P4, the row
  // whose QTY was changed.
  walk->Move(3);
  EXPECT_EQ(walk->Field("QTY").Value(), Variant(10.0));
  auto second = walk->Clone(adLockReadOnly);
  EXPECT_EQ(second->RecordCount(), 5);
  ExpectError([&] { second->AddNew(); }, kAdoNotSupported);
}

TEST_P(RecordsetTest, DetachedTemplateTakesRowsInMemory) {
  FiveParts();
  auto rs = Query("Select * From PARTS Where PARTNO=''", adUseClient, adOpenStatic, adLockBatchOptimistic);
  rs->SetActiveConnection(nullptr);
  EXPECT_EQ(rs->ActiveConnection(), nullptr);
  // Closed only after the recordset is detached, so everything up to the final count works without
  // a connection.
  cn->Close();
  EXPECT_EQ(rs->RecordCount(), 0);
  rs->AddNew();
  rs->Field("PARTNO").SetValue(Variant("N1"));
  // Values are converted to the column's type when they are set, not at Update: the text "12" is
  // stored as an integer, and text that is no number raises kErrTypeMismatch at once.
  rs->Field("LEVELN").SetValue(Variant("12"));
  rs->Field("QTY").SetValue(Variant(int32_t{3}));
  rs->Field("ADDDT").SetValue(Variant(vb::MakeDate(2024, 5, 6)));
  rs->Field("PRICE").SetValue(Variant(1.23456));
  rs->Update();
  rs->AddNew();
  rs->Field("PARTNO").SetValue(Variant("N0"));
  EXPECT_EQ(rs->RecordCount(), 2);
  rs->MoveFirst();
  EXPECT_EQ(rs->Field("LEVELN").Value(), Variant(int32_t{12}));
  EXPECT_EQ(rs->Field("QTY").Value(), Variant(3.0));
  EXPECT_EQ(rs->Field("ADDDT").Value(), Variant(vb::MakeDate(2024, 5, 6)));
  // 1.23456 is 12345.6 ten-thousandths, rounded to 12346: the column keeps four decimals.
  EXPECT_EQ(rs->Field("PRICE").Value(), Variant(Currency{12346}));
  EXPECT_TRUE(rs->Field("PARTNM").Value().IsNull());
  ExpectError([&] { rs->Field("LEVELN").SetValue(Variant("abc")); }, kErrTypeMismatch);
  rs->SetSort("PARTNO");
  EXPECT_EQ(Column(*rs, "PARTNO"), (Names{"N0", "N1"}));
  // Nothing reached the database.
  cn = test::Open(ConnectionString());
  EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS Where PARTNO Like 'N%'"), 0);
}

TEST_P(RecordsetTest, ReadOnlyAndConnectedRecordsetsRefuseEdits) {
  FiveParts();
  auto ro = Query("Select * From PARTS", adUseClient, adOpenStatic, adLockReadOnly);
  // Detaching does not lift a read-only lock, so adding, changing and deleting are all still
  // refused.
  ro->SetActiveConnection(nullptr);
  ExpectError([&] { ro->AddNew(); }, kAdoNotSupported, ErrorText(kAdoNotSupported));
  ExpectError([&] { ro->Field(0).SetValue(Variant("x")); }, kAdoNotSupported);
  ExpectError([&] { ro->Delete(); }, kAdoNotSupported);
  // Edits would never reach the database: refused rather than lost.
  auto connected = Query("Select * From PARTS", adUseServer, adOpenStatic, adLockOptimistic);
  ExpectError([&] { connected->Field(1).SetValue(Variant("x")); }, kAdoNotSupported);
  connected->SetActiveConnection(nullptr);
  connected->Field(1).SetValue(Variant("x"));  // detached, optimistic: in memory
  EXPECT_EQ(connected->Field(1).Value(), Variant("x"));
}

// A plain TEST, since no database is involved: it runs once, not once per backend. The columns
// must be declared while the recordset is closed, as Open fixes them and a later Append raises
// kAdoObjectOpen.
TEST(StandaloneRecordset, FieldsAppendThenOpen) {
  auto rs = std::make_shared<Recordset>();
  auto fields = rs->FieldsObject();
  fields->Append("PARTNO", adVarWChar, 20);
  fields->Append("QTY", adDouble);
  fields->Append("DUE", adDate);
  EXPECT_EQ(fields->Count(), 3);
  // Neither a statement nor a connection is given, so the appended fields alone define the empty
  // result.
  rs->Open(Variant(), Variant::Missing(), adOpenStatic, adLockBatchOptimistic);
  EXPECT_TRUE(rs->EOF() && rs->BOF());
  ExpectError([&] { fields->Append("X", adInteger); }, kAdoObjectOpen);
  rs->AddNew();
  rs->Field("partno").SetValue(Variant("A"));
  rs->Field("QTY").SetValue(Variant("2.5"));
  rs->Field("DUE").SetValue(Variant("2024/07/08"));
  EXPECT_EQ(rs->Field("QTY").Value(), Variant(2.5));
  EXPECT_EQ(rs->Field("DUE").Value(), Variant(vb::MakeDate(2024, 7, 8)));
  EXPECT_EQ(rs->Field(0).Type(), adVarWChar);
  EXPECT_EQ(rs->Field(0).DefinedSize(), 20);
  EXPECT_EQ(rs->Field(1).Type(), adDouble);
  // Late-bound, as scripts build one.
  ObjectPtr lb = CreateObject("ErpData.Recordset");
  ObjectPtr lf = lb->Get("Fields").ToObject();
  lf->Call("Append", {Variant("N"), Variant(int32_t{adInteger})});
  lb->Call("Open", {});
  lb->Call("AddNew", {});
  // The field is fetched anew each time, first by name and then by index; both reach the same cell
  // of the added row.
  lb->Get("Fields", {Variant("N")}).ToObject()->Let("Value", Variant(5));
  EXPECT_EQ(lb->Get("Fields", {Variant(int32_t{0})}).ToObject()->Get("Value"), Variant(int32_t{5}));
}

// The TEST_P cases run only through this instantiation, once for each backend that
// test::Backends() supplies.
INSTANTIATE_TEST_SUITE_P(Db, RecordsetTest, test::Backends(), test::BackendName);

}  // namespace
