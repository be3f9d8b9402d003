// A recordset that takes no edits holds its rows as compact cells and makes
// a Variant of a cell when a Field reads it; one that takes edits holds rows
// of Variants. The same queries read both ways (and through Execute) must
// give the same columns, cells and Sort orders, on a fixture with Nulls,
// ties, names in two letter cases, long texts and rows over many blocks;
// and what a Field or a Value read hands out must behave as before across
// moves, sorts, clones and Close.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "data_test_util.h"

using namespace erp;
using namespace erp::data;

namespace {

class CompactRowsTest : public test::DbTest {
 protected:
  void SetUp() override {
    cn = test::Open(ConnectionString());
    test::CreateParts(*cn);
    cn->BeginTrans();
    // Nulls, ties, names in two letter cases.
    for (const char* r : {"'P1', 'Bolt', 'a note', 3, 2, 1.5, 2.25, '2006/11/13', True",
                          "'p2', 'bolt', NULL, -7, -1, 0.1, 1234567.8901, '2006/11/14 10:20:30', False",
                          "'P3', 'BOLT', '', 2147483647, 32767, -0.0, 0, NULL, NULL",
                          "'P4', NULL, 'x', NULL, NULL, NULL, NULL, '1999/01/01', True",
                          "'P5', 'Nut', 'x', 3, 2, 1.5, 2.25, '2006/11/13', True"})
      Insert(r);
    // Texts longer than a block of texts, and rows over many blocks of rows.
    Insert("'L1', 'long', '" + std::string(70000, 'y') + "', 1, 1, 1, 1, '2020/02/29 23:59:59', False");
    Insert("'L2', 'long', '" + std::string(300, 'z') + "', 1, 1, 1, 1, NULL, True");
    for (int i = 0; i < 700; ++i)
      Insert("'M" + std::to_string(i) + "', " + (i % 5 ? "'n" + std::to_string(i % 9) + "'" : std::string("NULL")) +
             ", 'm', " + std::to_string(i % 4) + ", 1, " + std::to_string(i % 3) + ".5, 1, '2024/01/" +
             std::to_string(1 + i % 28) + "', " + (i % 2 ? "True" : "False"));
    cn->CommitTrans();
  }
  void Insert(const std::string& values) { test::InsertPart(*cn, values); }
  std::shared_ptr<Recordset> Open(const std::string& sql, int32_t lock) {
    auto rs = std::make_shared<Recordset>();
    rs->SetCursorLocation(adUseClient);
    rs->Open(sql, cn, adOpenStatic, lock);
    return rs;
  }
  std::shared_ptr<Connection> cn;
};

// Every column's description and every cell, in the recordset's order.
std::vector<std::string> Read(Recordset& rs) {
  std::vector<std::string> out;
  for (int c = 0; c < rs.FieldCount(); ++c)
    out.push_back(rs.Field(c).Name() + " " + std::to_string(rs.Field(c).Type()) + " " +
                  std::to_string(rs.Field(c).DefinedSize()));
  for (; !rs.EOF(); rs.MoveNext())
    for (int c = 0; c < rs.FieldCount(); ++c) out.push_back(test::CellBits(rs.Field(c).Value()));
  return out;
}

const char* const kQueries[] = {
    "Select * From PARTS Order By PARTNO",
    "Select PARTNO, QTY*2 AS Q2, LEVELN-1 AS L1, PARTNM || '-' AS NM From PARTS Order By PARTNO",
    "Select SUM(LEVELN) AS S, SUM(QTY) AS Q, COUNT(*) AS N, SUM(PRICE) AS P From PARTS",
    "Select PARTNM, SUM(LEVELN) AS S, MAX(ADDDT) AS D From PARTS Group By PARTNM Order By PARTNM",
    "Select CASE WHEN SN>0 THEN 1 ELSE 0.5 END AS M From PARTS Order By PARTNO",
    // SQLite only: PostgreSQL refuses to unite texts and numbers.
    "Select PARTNO From PARTS Union All Select LEVELN From PARTS Where LEVELN Is Not Null",
    "Select * From PARTS Where PARTNO='nothing'",
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* const kSorts[] = {"PARTNM", "PARTNM DESC, LEVELN", "ADDDT DESC, PARTNO", "QTY, ISOK DESC, PRICE",
                              "NOTES", "SN DESC"};

TEST_P(CompactRowsTest, ReadOnlyRecordsetsReadAsEditableOnesRead) {
  for (const char* sql : kQueries) {
    SCOPED_TRACE(sql);
    if (IsPostgres() && std::strstr(sql, "Union All")) continue;
    auto want = Open(sql, adLockBatchOptimistic);
    const std::vector<std::string> cells = Read(*want);
    EXPECT_EQ(Read(*Open(sql, adLockReadOnly)), cells);
    EXPECT_EQ(Read(*cn->Execute(sql)), cells);
    auto server = std::make_shared<Recordset>();
    server->Open(sql, cn, adOpenForwardOnly, adLockReadOnly);
    EXPECT_EQ(Read(*server), cells);
  }
  // Sorted, every key spelled in two letter cases: the same orders.
  const std::string sql = "Select * From PARTS Order By PARTNO";
  for (const char* keys : kSorts)
    for (const std::string spelled : {std::string(keys), Lower(keys)}) {
      SCOPED_TRACE(spelled);
      auto want = Open(sql, adLockBatchOptimistic);
      auto got = Open(sql, adLockReadOnly);
      want->SetSort(spelled);
      got->SetSort(spelled);
      EXPECT_EQ(Read(*got), Read(*want));
    }
}

TEST_P(CompactRowsTest, FieldsAndValuesOutliveMovesSortsAndClones) {
  auto rs = Open("Select PARTNO, PARTNM, QTY From PARTS Where PARTNO Like 'P%' Order By PARTNO", adLockReadOnly);
  Field& name = rs->Field("PARTNM");
  auto item = rs->FieldsObject()->Item(Variant("partno"));
  const Variant& first = name.Value();  // read before any move
  rs->MoveNext();
  rs->MoveNext();
  EXPECT_EQ(name.Value(), Variant("BOLT"));   // the Field follows the cursor
  EXPECT_EQ(item->Value(), Variant("P3"));
  EXPECT_EQ(first, Variant("Bolt"));          // the Value read stays what it was
  rs->SetSort("PARTNO DESC");
  EXPECT_EQ(item->Value(), Variant("p2"));  // binary: "p2" after "P5"
  EXPECT_EQ(first, Variant("Bolt"));
  // A clone that takes edits shares the rows: its edit shows through the
  // read-only recordset, whose Value read before stays readable.
  auto edit = rs->Clone(adLockBatchOptimistic);
  edit->SetActiveConnection(nullptr);
  edit->Field("PARTNM").SetValue(Variant("Washer"));  // on P1, the clone's first row
  rs->SetSort("");
  EXPECT_EQ(name.Value(), Variant("Washer"));
  EXPECT_EQ(first, Variant("Bolt"));
  test::ExpectError([&] { rs->Field("QTY").SetValue(Variant(1.0)); }, kAdoNotSupported);
  rs->MoveLast();
  rs->MoveNext();
  test::ExpectError([&] { (void)name.Value(); }, kAdoEofBof);
  test::ExpectError([&] { rs->Field("QTY").SetValue(Variant(1.0)); }, kAdoEofBof);
  rs->Close();
  test::ExpectError([&] { (void)name.Value(); }, kAdoObjectClosed);
  test::ExpectError([&] { (void)item->Value(); }, kAdoObjectClosed);
  EXPECT_EQ(edit->Field("PARTNO").Value(), Variant("P1"));  // the clone keeps the rows
}

INSTANTIATE_TEST_SUITE_P(Db, CompactRowsTest, test::Backends(), test::BackendName);

}  // namespace
