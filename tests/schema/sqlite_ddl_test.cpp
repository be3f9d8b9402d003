// The schema's DDL on a fresh SQLite database file: every table with every
// column, type and key; the indexes; the required rows; case-insensitive
// text; running the DDL again changes nothing; a missing column can be added.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "schema.h"
#include "test_data.h"

namespace erp::schema {
namespace {

// A database file of its own per test, removed afterwards.
class SqliteDb : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("erp_schema_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    std::filesystem::remove(path_);
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db_), SQLITE_OK);
  }
  void TearDown() override {
    sqlite3_close(db_);
    std::filesystem::remove(path_);
  }

  // Runs one statement; returns the error text, empty on success.
  std::string Exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = rc == SQLITE_OK ? "" : (err ? err : "error");
    sqlite3_free(err);
    return msg;
  }

  void ExecAll(const std::vector<std::string>& statements) {
    for (const auto& sql : statements) ASSERT_EQ(Exec(sql), "") << sql;
  }

  // Rows of a query as text, Null as "NULL".
  std::vector<std::vector<std::string>> Query(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db_);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* text = sqlite3_column_text(st, i);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
  }

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

// Declared type as PRAGMA table_info reports it: the type without its collation.
std::string DeclaredType(const Column& c) {
  std::string sql = ColumnTypeSql(c, Dialect::SQLite);
  size_t collate = sql.find(" COLLATE");
  return collate == std::string::npos ? sql : sql.substr(0, collate);
}

TEST_F(SqliteDb, EveryTableHasItsColumnsTypesAndKeys) {
  const Schema& s = Get();
  ExecAll(CreateAllSql(s, Dialect::SQLite));
  for (const auto& t : s.tables) {
    auto info = Query("PRAGMA table_info(" + t.name + ")");  // cid, name, type, notnull, default, pk
    ASSERT_EQ(info.size(), t.columns.size()) << t.name;
    int keyNo = 0;
    for (size_t i = 0; i < info.size(); ++i) {
      const Column& c = t.columns[i];
      EXPECT_EQ(info[i][1], c.name) << t.name;
      EXPECT_EQ(info[i][2], DeclaredType(c)) << t.name << "." << c.name;
      EXPECT_EQ(info[i][3], c.key ? "1" : "0") << t.name << "." << c.name << " NOT NULL";
      EXPECT_EQ(info[i][5], std::to_string(c.key ? ++keyNo : 0)) << t.name << "." << c.name << " key position";
    }
    std::map<std::string, std::vector<std::string>> indexes;
    for (auto& ix : Query("PRAGMA index_list(" + t.name + ")"))
      if (ix[3] == "c")  // created by CREATE INDEX, not the primary key's own
        for (auto& col : Query("PRAGMA index_info(" + ix[1] + ")")) indexes[ix[1]].push_back(col[2]);
    ASSERT_EQ(indexes.size(), t.indexes.size()) << t.name;
    for (const auto& ix : t.indexes) EXPECT_EQ(indexes[ix.name], ix.columns) << ix.name;
  }
  // The columns the libraries name, checked in the database itself.
  for (const auto& [table, columns] : test::ReadNameLists("expected_columns.txt")) {
    std::set<std::string> have;
    for (auto& c : Query("PRAGMA table_info(" + table + ")")) have.insert(c[1]);
    EXPECT_FALSE(have.empty()) << table;
    for (const auto& c : columns) EXPECT_TRUE(have.count(c)) << table << "." << c;
  }
}

TEST_F(SqliteDb, RunningTheDdlTwiceChangesNothing) {
  const Schema& s = Get();
  ExecAll(CreateAllSql(s, Dialect::SQLite));
  const std::string master = "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name";
  auto before = Query(master);
  ASSERT_EQ(Exec("UPDATE TABLEKEY SET KEYID=38 WHERE TABLENM='STK027CLOSE'"), "");
  ExecAll(CreateAllSql(s, Dialect::SQLite));
  EXPECT_EQ(Query(master), before);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM TABLEKEY"), (std::vector<std::vector<std::string>>{{std::to_string(s.rows.size())}}));
  // A series in use keeps its serial when the DDL runs again.
  EXPECT_EQ(Query("SELECT KEYID FROM TABLEKEY WHERE TABLENM='STK027CLOSE'"), (std::vector<std::vector<std::string>>{{"38"}}));
}

TEST_F(SqliteDb, RequiredRowsAreInserted) {
  const Schema& s = Get();
  ExecAll(CreateAllSql(s, Dialect::SQLite));
  auto rows = Query("SELECT TABLENM, FIELDNM, KEYID, MYEAR, MMONTH FROM TABLEKEY ORDER BY TABLENM");
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"PROUTES", "ROUTENO", "1", "0", "0"},
                                                         {"STK027CLOSE", "TRANNO", "1", "0", "0"},
                                                         {"STKCHECKISS", "TRANNO", "1", "0", "0"}}));
}

TEST_F(SqliteDb, TextComparesIgnoringCaseAndKeysRejectCaseVariants) {
  ExecAll(CreateAllSql(Get(), Dialect::SQLite));
  ASSERT_EQ(Exec("INSERT INTO PARTS (PARTNO, PARTNM) VALUES ('ab-1', 'Bolt')"), "");
  EXPECT_EQ(Query("SELECT PARTNM FROM PARTS WHERE PARTNO='AB-1'"), (std::vector<std::vector<std::string>>{{"Bolt"}}));
  EXPECT_NE(Exec("INSERT INTO PARTS (PARTNO) VALUES ('AB-1')"), "");
  EXPECT_NE(Exec("INSERT INTO PARTS (PARTNO) VALUES (NULL)"), "") << "a key column takes no Null";
  // Lines of a balance transaction share REFERENCE and SN and differ in PARTNO only.
  ASSERT_EQ(Exec("INSERT INTO STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, QTY) VALUES ('SK1', '', 0, 'A', 1)"), "");
  EXPECT_EQ(Exec("INSERT INTO STKTRANDT (TRANNO, REFERENCE, SN, PARTNO, QTY) VALUES ('SK1', '', 0, 'B', 2)"), "");
}

TEST_F(SqliteDb, AMissingColumnIsAdded) {
  ASSERT_EQ(Exec("CREATE TABLE PARTS (PARTNO VARCHAR(30) COLLATE NOCASE NOT NULL, PRIMARY KEY (PARTNO))"), "");
  const Table* parts = Get().find("PARTS");
  auto ddl = CreateTableSql(*parts, Dialect::SQLite);
  ASSERT_EQ(Exec(ddl[0]), "");  // the table exists: no effect
  for (const auto& c : parts->columns)
    if (!c.key) {
      ASSERT_EQ(Exec(AddColumnSql(parts->name, c, Dialect::SQLite)), "") << c.name;
    }
  ExecAll({ddl.begin() + 1, ddl.end()});  // the indexes, on the columns just added
  EXPECT_EQ(Query("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='PARTS' AND sql IS NOT NULL"),
            (std::vector<std::vector<std::string>>{{std::to_string(parts->indexes.size())}}));
  auto info = Query("PRAGMA table_info(PARTS)");
  ASSERT_EQ(info.size(), parts->columns.size());
  for (size_t i = 0; i < info.size(); ++i) {
    EXPECT_EQ(info[i][1], parts->columns[i].name);
    EXPECT_EQ(info[i][2], DeclaredType(parts->columns[i]));
  }
  ASSERT_EQ(Exec("INSERT INTO PARTS (PARTNO, UPC) VALUES ('x', 'u1')"), "");
  EXPECT_EQ(Query("SELECT PARTNO FROM PARTS WHERE UPC='U1'"), (std::vector<std::vector<std::string>>{{"x"}}));
}

}  // namespace
}  // namespace erp::schema
