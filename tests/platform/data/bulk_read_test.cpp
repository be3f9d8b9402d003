// The typed read path against Recordset.Open on the same database: a table
// of queries over every declared column type, expression columns and odd
// values, each read both ways; every column's name, type and size, and
// every cell's kind and bits, must agree. Then the run itself: errors, the
// query-only guard and the statement trace are those of Recordset.Open.
#include <gtest/gtest.h>

#include <cstring>

#include "data_test_util.h"
#include "erp/data/bulk_read.h"
#include "erp/data/trace.h"

using namespace erp;
using namespace erp::data;

namespace {

class BulkReadTest : public test::DbTest {
 protected:
  void SetUp() override {
    cn = test::Open(ConnectionString());
    test::CreateParts(*cn);
    const char* rows[] = {
        "'P1', 'Bolt', 'a note', 3, 2, 1.5, 2.25, '2006/11/13', True",
        "'p2', 'Nut', NULL, -7, -1, 0.1, 1234567.8901, '2006/11/14 10:20:30', False",
        "'P3', '', '', 2147483647, 32767, -0.0, 0, NULL, NULL",
        "'P4', NULL, 'x', NULL, NULL, NULL, NULL, '1999/01/01', True",
    };
    for (const char* r : rows) test::InsertPart(*cn, r);
  }
  std::shared_ptr<Connection> cn;
};

const char* const kQueries[] = {
    "Select * From PARTS Order By PARTNO",
    "Select PARTNO, QTY*2 AS Q2, LEVELN-1 AS L1, PARTNM || '-' AS NM From PARTS Order By PARTNO",
    // Sums: of whole numbers (Long), of reals (Double), of nothing (Null).
    "Select SUM(LEVELN) AS S, SUM(QTY) AS Q, COUNT(*) AS N, SUM(PRICE) AS P From PARTS",
    "Select SUM(QTY) AS Q From PARTS Where PARTNO='none'",
    "Select PARTNO, SUM(LEVELN) AS S From PARTS Group By PARTNO Order By PARTNO",
    // An expression column of whole numbers and reals, and one of numbers and texts.
    "Select CASE WHEN SN>0 THEN 1 ELSE 0.5 END AS M From PARTS Order By PARTNO",
    // SQLite only: PostgreSQL refuses to unite texts and numbers.
    "Select PARTNO From PARTS Union All Select LEVELN From PARTS Where LEVELN Is Not Null",
    "Select MAX(ADDDT) AS D, MIN(PARTNO) AS F From PARTS",
    "Select * From PARTS Where PARTNO='nothing'",
    "Select PARTNO, PARTNM From PARTS Where PARTNO='p1' Or PARTNO='P2'",
};

TEST_P(BulkReadTest, ReadsWhatRecordsetReads) {
  for (const char* sql : kQueries) {
    SCOPED_TRACE(sql);
    if (IsPostgres() && std::strstr(sql, "Union All")) continue;
    auto rs = std::make_shared<Recordset>();
    rs->Open(sql, cn, adOpenStatic, adLockReadOnly);
    const BulkResult bulk = ReadColumns(*cn, sql);
    ASSERT_EQ(bulk.columns.size(), static_cast<size_t>(rs->FieldCount()));
    ASSERT_EQ(bulk.rows, static_cast<size_t>(rs->RecordCount()));
    for (int c = 0; c < rs->FieldCount(); ++c) {
      EXPECT_EQ(bulk[c].name(), rs->Field(c).Name());
      EXPECT_EQ(bulk[c].info().type, rs->Field(c).Type()) << bulk[c].name();
      EXPECT_EQ(bulk[c].info().defined_size, rs->Field(c).DefinedSize()) << bulk[c].name();
      EXPECT_EQ(bulk[c].size(), bulk.rows);
    }
    size_t row = 0;
    for (; !rs->EOF(); rs->MoveNext(), ++row)
      for (int c = 0; c < rs->FieldCount(); ++c) {
        const Variant& want = rs->Field(c).Value();
        const BulkColumn& col = bulk[c];
        EXPECT_EQ(test::CellBits(col.Value(row)), test::CellBits(want)) << col.name() << " row " << row;
        EXPECT_EQ(col.IsNull(row), want.IsNull());
        if (want.IsNull()) continue;
        EXPECT_EQ(col.Text(row), want.ToString());
        if (want.IsString()) {
          EXPECT_EQ(col.TextView(row), want.ToString());
        }
        if (want.IsNumber() || want.IsDate()) {
          EXPECT_EQ(test::CellBits(Variant(col.Number(row))), test::CellBits(Variant(want.ToDouble())));
        }
      }
  }
}

TEST_P(BulkReadTest, ColumnsByNameAndTheirConversions) {
  const BulkResult bulk = ReadColumns(*cn, "Select PARTNO, PARTNM, QTY From PARTS Order By PARTNO");
  EXPECT_EQ(&bulk["partnm"], &bulk[1]);
  test::ExpectError([&] { (void)bulk["NOSUCH"]; }, kAdoNotFound);
  test::ExpectError([&] { (void)bulk[3]; }, kAdoNotFound);
  // Number and Text raise as CDbl and CStr do.
  test::ExpectError([&] { (void)bulk["QTY"].Number(3); }, kErrInvalidNull);
  test::ExpectError([&] { (void)bulk["PARTNM"].Number(0); }, kErrTypeMismatch);
  test::ExpectError([&] { (void)bulk["PARTNM"].Text(3); }, kErrInvalidNull);
  EXPECT_EQ(bulk["QTY"].Text(0), "1.5");
}

// The run is Recordset.Open's: the same error for a bad statement, the same
// refusal of a write under the query-only guard (nothing written), the
// statement traced as the caller wrote it, and a statement without rows
// gives no columns.
TEST_P(BulkReadTest, RunsAsRecordsetOpenRuns) {
  auto error_of = [&](const std::function<void()>& f) {
    try {
      f();
    } catch (const RuntimeError& e) {
      return std::to_string(e.number()) + " " + e.description();
    }
    return std::string("no error");
  };
  struct Case {
    const char* sql;
    bool query_only;
  };
  const Case kFailing[] = {
      {"Select NOSUCH From PARTS", false},
      {"Select * From NOSUCH", false},
      {"Select 1; Select 2", false},
      {"Delete From PARTS", true},
      {"Select * Into P2 From PARTS", true},
  };
  for (const Case& k : kFailing) {
    SCOPED_TRACE(k.sql);
    const std::string by_recordset = error_of([&] {
      auto rs = std::make_shared<Recordset>();
      rs->Open(k.sql, cn, adOpenStatic, adLockReadOnly, k.query_only ? adCmdQueryOnly : adCmdUnspecified);
    });
    EXPECT_NE(by_recordset, "no error");
    EXPECT_EQ(error_of([&] { ReadColumns(*cn, k.sql, k.query_only); }), by_recordset);
  }
  EXPECT_EQ(test::Count(*cn, "Select Count(*) From PARTS"), 4);

  StatementRecorder rec;
  const BulkResult dated = ReadColumns(*cn, "Select PARTNO From PARTS Where ADDDT>=#2006/11/14# Order By PARTNO", true);
  ASSERT_EQ(dated.rows, 1u);
  EXPECT_EQ(dated[0].TextView(0), "p2");
  error_of([&] { ReadColumns(*cn, "Select [NOSUCH] From PARTS"); });
  const BulkResult none = ReadColumns(*cn, "Update PARTS Set QTY=QTY Where PARTNO='none'");
  EXPECT_TRUE(none.columns.empty());
  const auto s = rec.statements();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].sql, "Select PARTNO From PARTS Where ADDDT>=#2006/11/14# Order By PARTNO");
  EXPECT_TRUE(s[0].ok);
  EXPECT_EQ(s[1].sql, "Select [NOSUCH] From PARTS");
  EXPECT_FALSE(s[1].ok);
  EXPECT_EQ(s[2].sql, "Update PARTS Set QTY=QTY Where PARTNO='none'");
  EXPECT_EQ(s[0].backend, IsPostgres() ? "PostgreSQL" : "SQLite");

  cn->Close();
  test::ExpectError([&] { ReadColumns(*cn, "Select * From PARTS"); }, kAdoNoConnection);
}

// Inside a transaction, a failed read leaves the transaction usable and
// the next read by columns sees its writes.
TEST_P(BulkReadTest, InsideATransaction) {
  cn->BeginTrans();
  cn->Execute("Insert Into PARTS (PARTNO, QTY) Values ('P9', 9)");
  EXPECT_THROW(ReadColumns(*cn, "Select NOSUCH From PARTS"), RuntimeError);
  const BulkResult r = ReadColumns(*cn, "Select QTY From PARTS Where PARTNO='p9'");
  ASSERT_EQ(r.rows, 1u);
  EXPECT_EQ(r[0].Number(0), 9);
  cn->RollbackTrans();
  EXPECT_EQ(ReadColumns(*cn, "Select PARTNO From PARTS Where PARTNO='P9'").rows, 0u);
}

INSTANTIATE_TEST_SUITE_P(Db, BulkReadTest, test::Backends(), test::BackendName);

}  // namespace
