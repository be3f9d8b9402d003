// Field types, sizes and value kinds of PostgreSQL results: known on empty
// results, text sizes from the schema's declared lengths, values of the
// Variant kinds of their ADO types.
#include "erp/vb.h"
#include "pg_test_support.h"

namespace erp::test {
namespace {

using namespace erp::data;

// Checks what a result set says about its columns and values. Three tests run against PostgreSQL:
// queries over empty tables, one row of known literals read back, and the row counts of changing
// statements. A fourth builds the whole schema on each listed backend and compares every table's
// template query with its declaration. Each test opens its own session and creates its tables
// before it queries them.
class PgTypes : public DbTest {};

// Returns a reference into `rs.columns`, so the result set must outlive it. Names match with case,
// and the first of two equal names wins.
const ColumnInfo& Col(const ResultSet& rs, const std::string& name) {
  for (const auto& c : rs.columns)
    if (c.name == name) return c;
  throw std::runtime_error("no column " + name);
}

TEST_P(PgTypes, SchemaTablesDescribeThemselvesWhenEmpty) {
  TestSession s(ConnectionString());
  CreateTables(s, {"STKTRANHD", "POWERDT", "STKTRANDT"}, erp::schema::Dialect::PostgreSQL);
  struct Case {
    const char* sql;
    const char* column;
    int32_t type, size;
  };
  // No row is ever inserted, so type and size can't be derived from values. A concatenation has no
  // declared length and is expected as 255; COUNT(*) is a bigint in PostgreSQL but is expected as
  // a 4-byte integer.
  const Case cases[] = {
      {"Select top 1 * From STKTRANHD", "TRANNO", adVarWChar, 30},
      {"Select top 1 * From STKTRANHD", "DEPTNMFR", adVarWChar, 50},
      {"Select top 1 * From STKTRANHD", "TRANDT", adDate, 8},
      {"Select top 1 * From STKTRANHD", "STATUSSN", adInteger, 4},
      {"Select top 1 * From POWERDT", "L0", adSmallInt, 2},
      {"Select top 1 * From POWERDT", "FILTEREXP", adLongVarWChar, 536870910},
      {"Select top 1 * From STKTRANDT", "QTY", adDouble, 8},
      // Through an alias and a join the size still comes from the table.
      {"SELECT D.NOTES, H.DEPTNMFR AS N2 FROM STKTRANDT D INNER JOIN STKTRANHD H ON D.TRANNO=H.TRANNO WHERE 1=0",
       "N2", adVarWChar, 50},
      {"SELECT STKTRANDT.TRANNO || 'x' AS JOINED FROM STKTRANDT", "JOINED", adVarWChar, 255},
      {"SELECT SUM(QTY) AS QTY FROM STKTRANDT", "QTY", adDouble, 8},
      {"SELECT COUNT(*) AS N FROM STKTRANDT", "N", adInteger, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + " / " + c.column);
    auto rs = s.Run(c.sql);
    ASSERT_TRUE(rs.returns_rows());
    const auto& col = Col(rs, c.column);
    EXPECT_EQ(col.type, c.type);
    EXPECT_EQ(col.defined_size, c.size);
  }
  // Names come upper case, in table order.
  auto rs = s.Run("select top 1 * from stktranhd");
  const auto* table = erp::schema::Get().find("STKTRANHD");
  // Stops here on a mismatch, because the loop uses positions of `rs.columns` to index the table's
  // columns.
  ASSERT_EQ(rs.columns.size(), table->columns.size());
  for (size_t i = 0; i < rs.columns.size(); ++i) EXPECT_EQ(rs.columns[i].name, table->columns[i].name);
}

TEST_P(PgTypes, ValuesTakeTheKindsOfTheirTypes) {
  TestSession s(ConnectionString());
  // The DDL is native PostgreSQL and goes through `s->Run`; the INSERT uses #date# and True
  // literals and goes through `s.Run`.
  s->Run("CREATE TABLE V (I2 smallint, I4 integer, I8 bigint, BIG bigint, F4 real, F8 double precision, "
         "M numeric(19,4), N numeric(10,2), D timestamp, B boolean, T citext, VC varchar(12), NUL integer)");
  s.Run("INSERT INTO V VALUES (-7, 123456, 42, 9000000000, 1.5, 2.25, -1234.5678, 3.10, "
        "#2024/02/29 13:45:06#, True, 'Text ''q''', 'abc', Null)");
  auto rs = s.Run("SELECT * FROM V");
  ASSERT_EQ(rs.rows.size(), 1u);
  const auto& row = rs.rows[0];
  // Values are stored in column order, so the position of the name in `rs.columns` is the index
  // into the row.
  auto at = [&](const char* name) -> const Variant& {
    for (size_t i = 0; i < rs.columns.size(); ++i)
      if (rs.columns[i].name == name) return row[i];
    throw std::runtime_error(name);
  };
  EXPECT_EQ(at("I2"), Variant(int16_t{-7}));
  EXPECT_EQ(at("I4"), Variant(int32_t{123456}));
  EXPECT_EQ(at("I8"), Variant(int32_t{42}));                // a bigint that fits is a Long
  // 9000000000 is above the 32-bit limit of 2147483647, and a double holds it exactly.
  EXPECT_EQ(at("BIG"), Variant(9000000000.0));               // else a Double
  EXPECT_EQ(at("F4"), Variant(1.5f));
  EXPECT_EQ(at("F8"), Variant(2.25));
  // Currency counts ten-thousandths: -1234.5678 * 10000 = -12345678.
  EXPECT_EQ(at("M"), Variant(Currency{-12345678}));
  // numeric(10,2) arrives as a Double, unlike numeric(19,4) above.
  EXPECT_EQ(at("N"), Variant(3.1));
  EXPECT_EQ(at("D"), Variant(vb::MakeDate(2024, 2, 29, 13, 45, 6)));
  EXPECT_EQ(at("B"), Variant(true));
  EXPECT_EQ(at("T"), Variant("Text 'q'"));
  EXPECT_EQ(at("VC"), Variant("abc"));
  EXPECT_TRUE(at("NUL").IsNull());
  EXPECT_EQ(Col(rs, "M").type, adCurrency);
  EXPECT_EQ(Col(rs, "VC").defined_size, 12);
  EXPECT_EQ(Col(rs, "B").type, adBoolean);
  EXPECT_EQ(Col(rs, "I8").type, adInteger);
  EXPECT_EQ(Col(rs, "F4").type, adSingle);
}

TEST_P(PgTypes, StatementsReportTheRowsTheyChanged) {
  TestSession s(ConnectionString());
  s->Run("CREATE TABLE R (A integer)");
  EXPECT_EQ(s.Run("INSERT INTO R VALUES (1)").rows_affected, 1);
  s.Run("INSERT INTO R VALUES (2)");
  // The values 1 and 2 become 11 and 12, so the DELETE below matches nothing and must report 0, as
  // distinct from the -1 of a SELECT.
  auto upd = s.Run("UPDATE R SET A = A + 10");
  EXPECT_FALSE(upd.returns_rows());
  EXPECT_EQ(upd.rows_affected, 2);
  EXPECT_EQ(s.Run("DELETE FROM R WHERE A > 100").rows_affected, 0);
  EXPECT_EQ(s.Run("SELECT * FROM R").rows_affected, -1);
}

INSTANTIATE_TEST_SUITE_P(Db, PgTypes, PostgresOnly(), BackendName);

// The whole schema, built as `erp init` builds it: every column of every
// table's template query has the type and size its declaration gives, on
// each backend alike.
class SchemaTypes : public DbTest {};

TEST_P(SchemaTypes, EveryTemplateQueryDescribesItsColumnsAsDeclared) {
  using erp::schema::ColType;
  TestSession s(ConnectionString());
  const auto& schema = erp::schema::Get();
  // The dialect must be that of the connected backend, since the statements are run as generated.
  for (const auto& sql : erp::schema::CreateAllSql(
           schema, IsPostgres() ? erp::schema::Dialect::PostgreSQL : erp::schema::Dialect::SQLite))
    s->Run(sql);
  for (const auto& table : schema.tables) {
    auto rs = s.Run("Select top 1 * From " + table.name);
    ASSERT_EQ(rs.columns.size(), table.columns.size()) << table.name;
    for (size_t i = 0; i < table.columns.size(); ++i) {
      const auto& decl = table.columns[i];
      const auto& col = rs.columns[i];
      SCOPED_TRACE(table.name + "." + decl.name);
      EXPECT_EQ(col.name, decl.name);
      struct Want {
        int32_t type, size;
      };
      // Zeroed so that a column type without a case below expects type 0 and size 0 rather than
      // leftover values.
      Want want{};
      switch (decl.type) {
        // Only text takes its size from the declaration; the other kinds have one fixed size.
        case ColType::Text: want = {adVarWChar, decl.length}; break;
        case ColType::Memo: want = {adLongVarWChar, 536870910}; break;
        case ColType::Int: want = {adInteger, 4}; break;
        case ColType::SmallInt: want = {adSmallInt, 2}; break;
        case ColType::Double: want = {adDouble, 8}; break;
        case ColType::Money: want = {adCurrency, 8}; break;
        case ColType::Date: want = {adDate, 8}; break;
        case ColType::Bit: want = {adBoolean, 2}; break;
      }
      EXPECT_EQ(col.type, want.type);
      EXPECT_EQ(col.defined_size, want.size);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Db, SchemaTypes, Backends(), BackendName);
// googletest fails a parameterized suite that ends up with no parameters; this allows it for
// PgTypes when `PostgresOnly()` yields none.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PgTypes);

}  // namespace
}  // namespace erp::test
