// DDL of the schema for the two database engines: the column types, CREATE
// TABLE/INDEX statements that can run again without effect, the statement that
// adds a missing column, and the inserts of the required rows.
//
// Names are written unquoted: SQLite keeps them as written, PostgreSQL folds
// them to lower case, and both then match the upper-case names in the
// libraries' SQL text.
#include "schema.h"

namespace erp::schema {

std::string ColumnTypeSql(const Column& c, Dialect d) {
  if (d == Dialect::SQLite) {
    // Text compares case-insensitively, as the engines the libraries were
    // written for do; the declared type names tell the data layer the field
    // types back (VARCHAR(N) its DefinedSize, CURRENCY, DATETIME, BIT).
    switch (c.type) {
      case ColType::Text: return "VARCHAR(" + std::to_string(c.length) + ") COLLATE NOCASE";
      case ColType::Memo: return "TEXT COLLATE NOCASE";
      case ColType::Int: return "INTEGER";
      case ColType::SmallInt: return "SMALLINT";
      case ColType::Double: return "DOUBLE";
      case ColType::Money: return "CURRENCY";
      case ColType::Date: return "DATETIME";
      case ColType::Bit: return "BIT";
    }
  } else {
    // citext gives case-insensitive comparison but no length: the declared
    // length of a text column stays available through Column::length. The
    // C collation keeps its LIKE to ASCII folding whatever the database's
    // locale; its equality, hashing and order fold by the database's
    // LC_CTYPE, which only CREATE DATABASE sets (C gives ASCII folding).
    switch (c.type) {
      case ColType::Text:
      case ColType::Memo: return kPgTextType;
      case ColType::Int: return "integer";
      case ColType::SmallInt: return "smallint";
      case ColType::Double: return "double precision";
      case ColType::Money: return "numeric(19,4)";
      case ColType::Date: return "timestamp";
      case ColType::Bit: return "boolean";
    }
  }
  return {};
}

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

std::vector<std::string> CreateTableSql(const Table& t, Dialect d) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + t.name + " (";
  std::vector<std::string> keys;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const Column& c = t.columns[i];
    sql += (i ? ",\n  " : "\n  ") + c.name + " " + ColumnTypeSql(c, d);
    if (c.key) {
      sql += " NOT NULL";  // SQLite would otherwise allow Null in a key
      keys.push_back(c.name);
    }
  }
  if (!keys.empty()) sql += ",\n  PRIMARY KEY (" + Joined(keys) + ")";
  sql += "\n)";
  std::vector<std::string> out{sql};
  for (const auto& ix : t.indexes)
    out.push_back(std::string(ix.unique ? "CREATE UNIQUE INDEX" : "CREATE INDEX") + " IF NOT EXISTS " + ix.name +
                  " ON " + t.name + " (" + Joined(ix.columns) + ")" + (ix.where.empty() ? "" : " WHERE " + ix.where));
  if (d == Dialect::SQLite) {
    // SQLite keeps a text that does not read as a number in a number
    // column; PostgreSQL rejects the statement. The triggers reject it
    // here too. Their names carry the number of columns they check, so
    // that a table with a column added gets a trigger that checks it.
    std::vector<std::string> numbers;
    std::string when;
    for (const Column& c : t.columns)
      if (c.type == ColType::Int || c.type == ColType::SmallInt || c.type == ColType::Double ||
          c.type == ColType::Money) {
        numbers.push_back(c.name);
        when += std::string(when.empty() ? "" : " OR ") + "typeof(NEW." + c.name + ")='text'";
      }
    if (!numbers.empty()) {
      const std::string name = t.name + "_NUMBERS" + std::to_string(numbers.size());
      const std::string body = " WHEN " + when + " BEGIN SELECT RAISE(ABORT, 'the database rejects the statement: " +
                               "a text that is no number in a number column of " + t.name + "'); END";
      out.push_back("CREATE TRIGGER IF NOT EXISTS " + name + "_INSERT BEFORE INSERT ON " + t.name + body);
      out.push_back("CREATE TRIGGER IF NOT EXISTS " + name + "_UPDATE BEFORE UPDATE OF " + Joined(numbers) + " ON " +
                    t.name + body);
    }
  }
  return out;
}

std::string AddColumnSql(const std::string& table, const Column& c, Dialect d) {
  // SQLite has no IF NOT EXISTS here: the caller adds only columns it found missing.
  return "ALTER TABLE " + table + (d == Dialect::PostgreSQL ? " ADD COLUMN IF NOT EXISTS " : " ADD COLUMN ") +
         c.name + " " + ColumnTypeSql(c, d);
}

std::string TextCollationSql(const std::string& table, const std::string& column) {
  return "ALTER TABLE " + table + " ALTER COLUMN " + column + " TYPE " + kPgTextType;
}

std::vector<std::string> SetupSql(Dialect d) {
  if (d == Dialect::PostgreSQL) return {"CREATE EXTENSION IF NOT EXISTS citext"};
  return {};
}

std::string InsertRowSql(const Row& r) {
  std::vector<std::string> names, values;
  for (const auto& [name, value] : r.values) {
    names.push_back(name);
    values.push_back(value);
  }
  // Both engines take this form; the conflict is the primary key, so an
  // existing row keeps its values (a used key series is not reset).
  return "INSERT INTO " + r.table + " (" + Joined(names) + ") VALUES (" + Joined(values) +
         ") ON CONFLICT DO NOTHING";
}

std::vector<std::string> CreateAllSql(const Schema& schema, Dialect d) {
  std::vector<std::string> out = SetupSql(d);
  for (const auto& t : schema.tables)
    for (auto& sql : CreateTableSql(t, d)) out.push_back(std::move(sql));
  for (const auto& r : schema.rows) out.push_back(InsertRowSql(r));
  return out;
}

}  // namespace erp::schema
