// A benchmark's connection to its database with the schema's tables made:
// the platform's setup, then the named tables, or every table of the
// schema when none is named.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "bench_db.h"
#include "erp/data/connection.h"
#include "schema.h"

namespace erp::bench {

inline std::shared_ptr<data::Connection> OpenWithTables(const BenchDatabase& db,
                                                        std::initializer_list<const char*> tables = {}) {
  auto cn = std::make_shared<data::Connection>();
  cn->Open(db.connection_string);
  const auto dialect =
      cn->dialect() == data::Dialect::PostgreSQL ? schema::Dialect::PostgreSQL : schema::Dialect::SQLite;
  for (auto& sql : schema::SetupSql(dialect)) cn->Execute(sql);
  if (tables.size() == 0) {
    for (const auto& t : schema::Get().tables)
      for (auto& sql : schema::CreateTableSql(t, dialect)) cn->Execute(sql);
  }
  for (const char* t : tables)
    for (auto& sql : schema::CreateTableSql(*schema::Get().find(t), dialect)) cn->Execute(sql);
  return cn;
}

}  // namespace erp::bench
