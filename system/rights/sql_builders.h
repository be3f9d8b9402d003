// The INSERT and UPDATE statements of the rows that clients describe: the
// table name, parallel collections of column names and values, and a column
// template recordset whose column types decide each value's literal form.
// Each name is looked up in the template before its value is written, so a
// statement comes back only when every name is a real column.
//
// Both raise the lookup's run-time error for a name that the template lacks
// (9 when fewer values than names are given, 6 for a whole number beyond its
// column's range); nothing is opened or executed here.
#pragma once

#include <string>
#include <string_view>

#include "erp/collection.h"

namespace erp::data { class Recordset; }

namespace erp::kernwal {

// "Insert Into T (A,B) Values(5,'it''s')"
std::string BuildInsertSql(std::string_view table, const Collection& names, const Collection& values,
                           data::Recordset& columns, std::string_view database_kind);

// "Update T Set A=5,B='it''s' " (the caller appends its WHERE clause).
std::string BuildUpdateSql(std::string_view table, const Collection& names, const Collection& values,
                           data::Recordset& columns, std::string_view database_kind);

}  // namespace erp::kernwal
