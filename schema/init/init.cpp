// `erp init`: the schema's tables, columns, indexes and required rows, made
// to exist on SQLite or PostgreSQL.
#include "init.h"

#include <set>

#include "admin.h"
#include "admin_key.h"

#include "erp/data/connection.h"
#include "erp/data/recordset.h"
#include "erp/data/pg_setup.h"
#include "erp/error.h"
#include "erp/object.h"
#include "erp/vb.h"
#include "schema.h"

namespace erp::dbinit {
namespace {

using data::Connection;
using data::Recordset;

// The columns of a table as the database has them, or nothing when the
// table does not exist.
std::optional<std::set<std::string>> ExistingColumns(Connection& cn, const std::string& table) {
  auto rs = std::make_shared<Recordset>();
  try {
    rs->Open(Variant("Select * From " + table + " Where 1=0"), Variant(cn.shared_from_this()),
             data::adOpenStatic, data::adLockReadOnly, -1);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
  std::set<std::string> cols;
  for (int i = 0; i < rs->FieldCount(); ++i) cols.insert(Lower(rs->Field(i).Name()));
  rs->Close();
  return cols;
}

// Rows of a query, each as its columns' texts.
std::vector<std::vector<std::string>> QueryRows(Connection& cn, const std::string& sql) {
  auto rs = std::make_shared<Recordset>();
  rs->Open(Variant(sql), Variant(cn.shared_from_this()), data::adOpenStatic, data::adLockReadOnly, -1);
  std::vector<std::vector<std::string>> rows;
  for (; !rs->EOF(); rs->MoveNext()) {
    std::vector<std::string> row;
    for (int i = 0; i < rs->FieldCount(); ++i) row.push_back(rs->Field(i).Value().ToString());
    rows.push_back(std::move(row));
  }
  rs->Close();
  return rows;
}

// PostgreSQL: the text columns of the schema's tables move to the C
// collation that the system's folding rule needs, and a database whose
// LC_CTYPE folds more than ASCII letters is reported (citext's equality
// folds by it and only CREATE DATABASE sets it).
void AlignTextColumns(Connection& cn, const schema::Schema& s, Report& report) {
  const auto ctype = QueryRows(cn, "SELECT datctype FROM pg_database WHERE datname = current_database()");
  if (!ctype.empty() && ctype[0][0] != "C" && ctype[0][0] != "POSIX")
    report.lines.push_back("the database's LC_CTYPE is " + ctype[0][0] +
                           ": keys equal beyond ASCII letters (e.g. 'Ä' = 'ä'); create the database with "
                           "LC_CTYPE 'C' for the system's folding rule");
  const auto columns = QueryRows(
      cn,
      "SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = current_schema()"
      " AND udt_name = 'citext' AND (collation_name IS NULL OR collation_name <> 'C')"
      " ORDER BY table_name, ordinal_position");
  for (const auto& row : columns) {
    const schema::Table* table = s.find(row[0]);
    if (!table || !table->column(row[1])) continue;  // not the system's: left alone
    cn.Execute(schema::TextCollationSql(table->name, table->column(row[1])->name));
    report.lines.push_back("moved column " + table->name + "." + table->column(row[1])->name +
                           " to the C collation");
    ++report.changes;
  }
}
// Whether the database holds an index of that name (names compared as the
// engine folds them).
bool IndexExists(Connection& cn, const std::string& name, bool pg) {
  const std::string sql =
      pg ? "Select indexname From pg_indexes Where schemaname=current_schema() And indexname=" + vb::Quote(Lower(name))
         : "Select name From sqlite_master Where type='index' And lower(name)=" + vb::Quote(Lower(name));
  auto rs = cn.Execute(sql);
  const bool found = !rs->EOF();
  rs->Close();
  return found;
}

}  // namespace

Report InitDatabase(const std::string& connection_string, const Options& options) {
  Report report;
  auto cn = std::make_shared<Connection>();
  cn->Open(connection_string);
  const bool pg = cn->dialect() == data::Dialect::PostgreSQL;
  const auto dialect = pg ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
  if (pg)
    for (auto& sql : data::PostgresSetupSql()) cn->Execute(sql);
  for (auto& sql : schema::SetupSql(dialect)) cn->Execute(sql);

  const schema::Schema& s = schema::Get();
  for (const auto& table : s.tables) {
    auto existing = ExistingColumns(*cn, table.name);
    if (!existing) {
      for (auto& sql : schema::CreateTableSql(table, dialect)) cn->Execute(sql);
      report.lines.push_back("created table " + table.name);
      ++report.changes;
      continue;
    }
    for (const auto& col : table.columns) {
      if (existing->count(Lower(col.name))) continue;
      cn->Execute(schema::AddColumnSql(table.name, col, dialect));
      report.lines.push_back("added column " + table.name + "." + col.name);
      ++report.changes;
    }
    // Indexes (and SQLite's type triggers): IF NOT EXISTS is harmless on an
    // existing table. A unique index over rows that already break it is
    // reported, not made; the rest of the database is still completed.
    auto ddl = schema::CreateTableSql(table, dialect);
    for (size_t i = 1; i < ddl.size(); ++i) {
      try {
        cn->Execute(ddl[i]);
      } catch (const RuntimeError& e) {
        const schema::Index* unique = nullptr;
        for (const auto& ix : table.indexes)
          if (ix.unique && ddl[i].find(" " + ix.name + " ") != std::string::npos) unique = &ix;
        if (!unique) throw;
        report.lines.push_back("cannot make index " + unique->name + " unique: rows of " + table.name +
                               " already share a value (" + e.description() + ")");
      }
    }
  }

  if (pg) AlignTextColumns(*cn, s, report);

  // Indexes that no statement uses any more cost every insert: gone.
  for (const auto& name : s.dropped_indexes) {
    if (!IndexExists(*cn, name, pg)) continue;
    cn->Execute("DROP INDEX " + name);
    report.lines.push_back("dropped index " + name);
    ++report.changes;
  }

  for (const auto& row : s.rows) {
    cn->Execute(schema::InsertRowSql(row), nullptr);
  }
  if (options.admin_password) {
    if (CreateAdministrator(*cn, kDefaultAdminKey, kDefaultAdminLogin, *options.admin_password)) {
      report.lines.push_back(std::string("created the administrator ") + kDefaultAdminLogin + " with every right");
      ++report.changes;
    } else {
      report.lines.push_back("the administrator exists: left as it is");
    }
  }
  cn->Close();
  if (report.changes == 0) report.lines.push_back("database is complete: nothing to do");
  return report;
}

}  // namespace erp::dbinit
