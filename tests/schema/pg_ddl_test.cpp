// The schema's DDL on a PostgreSQL server (connection string in ERP_TEST_PG;
// skipped without it): every table with its columns, types and keys in a
// schema of its own, case-insensitive text, and running it twice changes nothing.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>

#include "schema.h"

namespace erp::schema {
namespace {

// PostgreSQL folds unquoted names to lower case, so its catalogs report "parts" for PARTS. The
// cast to unsigned char is needed because tolower is undefined for negative values other than EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class PgDb : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* conninfo = std::getenv("ERP_TEST_PG");
    // Skipping leaves SetUp at once, but TearDown still runs. It then finds conn_ null and
    // returns.
    if (!conninfo || !*conninfo) GTEST_SKIP() << "ERP_TEST_PG not set";
    conn_ = PQconnectdb(conninfo);
    ASSERT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
    ASSERT_EQ(Exec("SET client_min_messages TO warning"), "");  // no notices of skipped IF NOT EXISTS
    // These tests share the server's maintenance database, where creating
    // an extension at the same time from two processes collides: one at a time.
    ASSERT_EQ(Exec("SELECT pg_advisory_lock(727001)"), "");
    // The process id keeps test processes running side by side out of each other's tables. Tests
    // within one process reuse the name, so the schema is dropped before it is created, which also
    // clears what an aborted run with the same id left behind.
    schema_ = "erp_schema_test_" + std::to_string(::getpid());
    ASSERT_EQ(Exec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE"), "");
    ASSERT_EQ(Exec("CREATE SCHEMA " + schema_), "");
    // New tables go into the first schema of the path. Keeping public behind it lets types and
    // functions installed there still be found.
    ASSERT_EQ(Exec("SET search_path TO " + schema_ + ", public"), "");
  }
  void TearDown() override {
    if (!conn_) return;
    // The name is still empty when the connection failed, and then there is nothing to drop.
    if (!schema_.empty()) Exec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
    // A failed connection must be released too. Ending the session also gives up the advisory lock
    // taken in SetUp, so the schema has to be dropped before this call.
    PQfinish(conn_);
  }

  // Returns an empty string on success and the server's message otherwise, so callers compare with
  // "". The message is copied before PQclear frees the result that owns it.
  std::string Exec(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    ExecStatusType st = PQresultStatus(r);
    std::string err = (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) ? "" : PQresultErrorMessage(r);
    PQclear(r);
    return err;
  }

  // Stops at the first statement that fails, since later ones may build on it.
  void ExecAll(const std::vector<std::string>& statements) {
    for (const auto& sql : statements) ASSERT_EQ(Exec(sql), "") << sql;
  }

  // Every value comes back as text, and a database Null as the word NULL. A failed query is
  // recorded as a test failure and yields no rows.
  std::vector<std::vector<std::string>> Query(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
      std::vector<std::string> row;
      for (int j = 0; j < PQnfields(r); ++j) row.push_back(PQgetisnull(r, i, j) ? "NULL" : PQgetvalue(r, i, j));
      rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
  }

  // Adds the quotes only and does not double apostrophes inside, so it suits plain names such as
  // schema_, which is a fixed prefix and digits.
  std::string Quoted(const std::string& s) { return "'" + s + "'"; }

  PGconn* conn_ = nullptr;
  std::string schema_;
};

// The type name information_schema reports for a column of each kind.
std::string PgTypeName(ColType t) {
  switch (t) {
    case ColType::Text:
    case ColType::Memo: return "citext";
    case ColType::Int: return "int4";
    case ColType::SmallInt: return "int2";
    case ColType::Double: return "float8";
    case ColType::Money: return "numeric";
    case ColType::Date: return "timestamp";
    case ColType::Bit: return "bool";
  }
  return {};
}

TEST_F(PgDb, EveryTableHasItsColumnsTypesAndKeys) {
  const Schema& s = Get();
  ExecAll(CreateAllSql(s, Dialect::PostgreSQL));
  // udt_name is read because data_type would show citext only as USER-DEFINED. Ordering by
  // position lets row i be compared with column i of the schema.
  auto cols = Query(
      "SELECT table_name, column_name, udt_name, is_nullable FROM information_schema.columns"
      " WHERE table_schema = " + Quoted(schema_) + " ORDER BY table_name, ordinal_position");
  // Here ordinal_position is the place within the key, not within the table, so the order of the
  // key columns is checked as well.
  auto keys = Query(
      "SELECT k.table_name, k.column_name FROM information_schema.table_constraints c"
      " JOIN information_schema.key_column_usage k ON k.constraint_name = c.constraint_name"
      " AND k.table_schema = c.table_schema"
      " WHERE c.table_schema = " + Quoted(schema_) + " AND c.constraint_type = 'PRIMARY KEY'"
      " ORDER BY k.table_name, k.ordinal_position");
  auto indexes = Query("SELECT tablename, indexname FROM pg_indexes WHERE schemaname = " + Quoted(schema_));
  std::map<std::string, std::vector<std::vector<std::string>>> byTable;
  for (auto& c : cols) byTable[c[0]].push_back(c);
  std::map<std::string, std::vector<std::string>> keyByTable;
  for (auto& k : keys) keyByTable[k[0]].push_back(k[1]);
  std::map<std::string, int> indexCount;
  for (auto& ix : indexes) ++indexCount[ix[0]];

  // Must come before the loop: looking up a missing table with [] adds an empty entry and would
  // change the size.
  EXPECT_EQ(byTable.size(), s.tables.size());
  for (const auto& t : s.tables) {
    const auto& have = byTable[Lower(t.name)];
    ASSERT_EQ(have.size(), t.columns.size()) << t.name;
    std::vector<std::string> wantKeys;
    for (size_t i = 0; i < have.size(); ++i) {
      const Column& c = t.columns[i];
      EXPECT_EQ(have[i][1], Lower(c.name)) << t.name;
      EXPECT_EQ(have[i][2], PgTypeName(c.type)) << t.name << "." << c.name;
      // A primary key makes its columns NOT NULL; all other columns must accept Null.
      EXPECT_EQ(have[i][3], c.key ? "NO" : "YES") << t.name << "." << c.name;
      if (c.key) wantKeys.push_back(Lower(c.name));
    }
    EXPECT_EQ(keyByTable[Lower(t.name)], wantKeys) << t.name;
    // PostgreSQL backs a primary key with an index of its own, which pg_indexes lists too. A keyed
    // table with two declared indexes therefore shows three.
    EXPECT_EQ(indexCount[Lower(t.name)], static_cast<int>(t.indexes.size() + (t.hasKey() ? 1 : 0))) << t.name;
  }
}

TEST_F(PgDb, RunningTheDdlTwiceChangesNothingAndTextIgnoresCase) {
  const Schema& s = Get();
  ExecAll(CreateAllSql(s, Dialect::PostgreSQL));
  const std::string catalog =
      "SELECT table_name, column_name, udt_name FROM information_schema.columns WHERE table_schema = " +
      Quoted(schema_) + " ORDER BY 1, 2";
  auto before = Query(catalog);
  // The lower-case name has to match the stored STK027CLOSE. An UPDATE that finds no row succeeds
  // as well, so the proof is the 38 expected below, which also shows that the second run neither
  // resets nor duplicates the key series rows.
  ASSERT_EQ(Exec("UPDATE TABLEKEY SET KEYID=38 WHERE TABLENM='stk027close'"), "");
  ExecAll(CreateAllSql(s, Dialect::PostgreSQL));
  EXPECT_EQ(Query(catalog), before);
  EXPECT_EQ(Query("SELECT TABLENM, KEYID FROM TABLEKEY ORDER BY TABLENM"),
            (std::vector<std::vector<std::string>>{{"PROUTES", "1"}, {"STK027CLOSE", "38"}, {"STKCHECKISS", "1"}}));

  ASSERT_EQ(Exec("INSERT INTO PARTS (PARTNO, PARTNM) VALUES ('ab-1', 'Bolt')"), "");
  EXPECT_EQ(Query("SELECT PARTNM FROM PARTS WHERE PARTNO='AB-1'"), (std::vector<std::vector<std::string>>{{"Bolt"}}));
  // The primary key ignores case too: AB-1 collides with ab-1.
  EXPECT_NE(Exec("INSERT INTO PARTS (PARTNO) VALUES ('AB-1')"), "");
  ASSERT_EQ(Exec("INSERT INTO STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, QTY) VALUES ('SK1', '', 0, 'A', 1)"), "");
  // Both lines share TRANNO, REFERENCE and SN and differ in part and quantity, yet both must be
  // accepted, so those three columns alone may not be unique.
  EXPECT_EQ(Exec("INSERT INTO STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, QTY) VALUES ('SK1', '', 0, 'B', 2)"), "");
}

TEST_F(PgDb, AMissingColumnIsAddedOnce) {
  // Needed first, because the table made by hand below already uses citext.
  ExecAll(SetupSql(Dialect::PostgreSQL));
  ASSERT_EQ(Exec("CREATE TABLE UNITS (UNITNM citext NOT NULL, PRIMARY KEY (UNITNM))"), "");
  const Table* units = Get().find("UNITS");
  // The table starts with its key column only. The first round adds the others, and the second
  // must succeed without adding anything.
  for (int round = 0; round < 2; ++round)
    for (const auto& c : units->columns)
      if (!c.key) {
        ASSERT_EQ(Exec(AddColumnSql(units->name, c, Dialect::PostgreSQL)), "") << c.name;
      }
  auto cols = Query("SELECT column_name FROM information_schema.columns WHERE table_schema = " + Quoted(schema_) +
                    " AND table_name = 'units' ORDER BY ordinal_position");
  // An equal count shows that no column was added twice. Added columns go to the end, and since
  // key columns come first in the schema, the order must match too.
  ASSERT_EQ(cols.size(), units->columns.size());
  for (size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i][0], Lower(units->columns[i].name));
}

}  // namespace
}  // namespace erp::schema
