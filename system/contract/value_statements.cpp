// Statements written from each value's own type and its column's declared type.
#include "value_statements.h"

#include "date_literal.h"
#include "erp/collection.h"
#include "erp/data/client_text.h"
#include "erp/vb.h"

namespace erp::contract {
namespace {
bool IsDateType(int32_t type) { return type == data::adDate || type == 133 || type == 134 || type == 135; }
}  // namespace

std::string ValueByType(const Variant& v, const std::string& database_kind, bool date_column) {
  switch (v.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
      return v.ToString();
    default:
      break;
  }
  if (v.IsNull()) return "Null";
  if (v.IsEmpty()) return "''";
  // A text of digits reads as a number first, so it stays a text.
  if (date_column && !vb::IsNumeric(v) && vb::IsDate(v)) return DateLiteral(v, database_kind);
  return vb::Quote(v.ToString());
}

// A text that reads as a date is written as a date only into a date
// column, and a text column keeps it exactly as given.
std::vector<ClientColumn> ClientColumns(const Variant& names, data::Recordset& columns) {
  std::vector<ClientColumn> out;
  auto n = AsCollection(names);
  for (int32_t i = 1; i <= n->Count(); ++i) {
    const Variant& name = n->Item(Variant(i));
    std::string text = name.IsNull() ? std::string() : name.ToString();
    data::CheckColumnName(text);
    const bool date = IsDateType(columns.Field(text).Type());
    out.push_back({std::move(text), date});
  }
  return out;
}

std::string UpdateByValueType(const std::string& table, const std::vector<ClientColumn>& columns,
                              const Variant& values, const std::string& database_kind) {
  auto v = AsCollection(values);
  std::string sql = "Update " + table + " Set ";
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += columns[i].name;
    const Variant& value = v->Item(Variant(static_cast<int32_t>(i + 1)));
    sql += value.IsNull() ? "=Null" : "=" + ValueByType(value, database_kind, columns[i].date);
    sql += i + 1 < columns.size() ? "," : " ";
  }
  return sql;
}

std::string InsertByValueType(const std::string& table, const std::vector<ClientColumn>& columns,
                              const Variant& values, const std::string& database_kind) {
  auto v = AsCollection(values);
  std::string cols, vals;
  for (size_t i = 0; i < columns.size(); ++i) {
    cols += (i ? "," : "") + columns[i].name;
    vals += (i ? "," : "") +
            ValueByType(v->Item(Variant(static_cast<int32_t>(i + 1))), database_kind, columns[i].date);
  }
  return "Insert Into " + table + " (" + cols + ") Values(" + vals + ")";
}

}  // namespace erp::contract
