// INSERT and UPDATE statement texts from the field collections and a column
// template.
#include "rights/sql_builders.h"

#include "erp/data/recordset.h"
#include "erp/error.h"
#include "rights/sql_literals.h"

namespace erp::kernwal {
namespace {

std::string NameAt(const Collection& names, size_t i) { return names.at(i).ToString(); }

// The literal of the i-th value for the column of the i-th name; the lookup
// in the template raises for a name that is no column.
std::string ValueAt(const Collection& names, const Collection& values, size_t i, data::Recordset& columns,
                    std::string_view kind) {
  std::string name = NameAt(names, i);
  int32_t type = columns.Field(name).Type();
  if (i >= static_cast<size_t>(values.Count())) Raise(kErrSubscript);
  return ValueLiteral(values.at(i), type, kind);
}

}  // namespace

std::string BuildInsertSql(std::string_view table, const Collection& names, const Collection& values,
                           data::Recordset& columns, std::string_view database_kind) {
  const size_t n = static_cast<size_t>(names.Count());
  std::string sql = "Insert Into " + std::string(table) + " (";
  for (size_t i = 0; i < n; ++i) sql += NameAt(names, i) + (i + 1 < n ? "," : ") Values(");
  for (size_t i = 0; i < n; ++i)
    sql += ValueAt(names, values, i, columns, database_kind) + (i + 1 < n ? "," : ")");
  return sql;
}

std::string BuildUpdateSql(std::string_view table, const Collection& names, const Collection& values,
                           data::Recordset& columns, std::string_view database_kind) {
  const size_t n = static_cast<size_t>(names.Count());
  std::string sql = "Update " + std::string(table) + " Set ";
  for (size_t i = 0; i < n; ++i)
    sql += NameAt(names, i) + "=" + ValueAt(names, values, i, columns, database_kind) + (i + 1 < n ? "," : " ");
  return sql;
}

}  // namespace erp::kernwal
