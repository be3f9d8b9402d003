// The database schema of the system: the parsed form of tables.schema (tables,
// columns with their declared types and lengths, indexes, and the rows that
// must exist) and the DDL that creates it on SQLite and PostgreSQL.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace erp::schema {

enum class ColType { Text, Memo, Int, SmallInt, Double, Money, Date, Bit };

struct Column {
  std::string name;
  ColType type;
  int length;  // declared length of a text column (its DefinedSize); 0 for other types
  bool key;    // part of the primary key; key columns come first, in key order
};

struct Index {
  std::string name, table;
  std::vector<std::string> columns;
  bool unique = false;  // no two rows with equal values, as the database compares them
  std::string where;    // a partial index's condition (SQL both engines read), or empty
};

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<Index> indexes;

  // The column of that name, compared case-insensitively like SQL names; null if none.
  const Column* column(std::string_view name) const;
  bool hasKey() const { return !columns.empty() && columns.front().key; }
};

// A row that must exist: column names with their values as SQL literals
// ('text' with doubled quotes, plain numbers, NULL).
struct Row {
  std::string table;
  std::vector<std::pair<std::string, std::string>> values;
};

struct Schema {
  std::vector<Table> tables;
  std::vector<Row> rows;
  // Indexes that earlier versions made and `erp init` removes again.
  std::vector<std::string> dropped_indexes;

  // The table of that name, compared case-insensitively; null if none.
  const Table* find(std::string_view name) const;
};

// Outcome of parsing a schema text: the schema, or the first error with its
// 1-based line number ("line 12: ..." in `error`).
struct ParseResult {
  Schema schema;
  std::string error;  // empty on success
  int line = 0;       // line of the error, 0 on success

  explicit operator bool() const { return error.empty(); }
};

ParseResult Parse(std::string_view text);

// The schema built into the library from tables.schema.
const Schema& Get();

// The schema text built into the library, exactly as tables.schema holds it.
std::string_view Text();

enum class Dialect { SQLite, PostgreSQL };

// The type of the PostgreSQL text columns: case-insensitive text whose LIKE
// follows the system's ASCII-only folding rule in any database, and whose
// equality and order follow it in a database whose LC_CTYPE is C.
inline constexpr const char* kPgTextType = "citext COLLATE \"C\"";

std::string ColumnTypeSql(const Column&, Dialect);

// CREATE TABLE IF NOT EXISTS for the table (the first statement), followed by
// one CREATE INDEX IF NOT EXISTS per index; running them again changes nothing.
// On a table that exists already, add its missing columns (AddColumnSql) after
// the first statement and before the indexes, which may name them.
std::vector<std::string> CreateTableSql(const Table&, Dialect);

// Adds a column that an existing table lacks (a key column is added as a plain
// nullable column: an existing table's primary key cannot change this way).
std::string AddColumnSql(const std::string& table, const Column&, Dialect);

// PostgreSQL: moves a text column made before its type carried the C
// collation to kPgTextType (the rows stay; its indexes are rebuilt).
std::string TextCollationSql(const std::string& table, const std::string& column);

// Statements that must run once per database before the tables are created
// (PostgreSQL: the citext extension that the text columns use).
std::vector<std::string> SetupSql(Dialect);

// INSERT of a required row that does nothing when a row with the same primary
// key exists already (required rows belong to tables with a key).
std::string InsertRowSql(const Row&);

// Everything that builds the database of `schema`: SetupSql, every table's
// CreateTableSql in schema order, then InsertRowSql of every required row.
std::vector<std::string> CreateAllSql(const Schema& schema, Dialect);

}  // namespace erp::schema
