// How SQLite values become ADO-typed Variants: the declared column types of
// the schema mapped to ADO type codes, and the values read by those types.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string_view>

#include "erp/data/backend.h"

namespace erp::data {

enum class ValueKind { Text, Integer, SmallInt, BigInt, Double, Single, Currency, Date, Boolean, ByValue };

// Fills type and defined size from a declared type (null for an
// expression) and tells how values are read.
ValueKind KindOfDeclared(const char* decltype_text, ColumnInfo& col);
Variant ColumnValue(sqlite3_stmt* st, int col, ValueKind kind);
// For an expression column: the type from the values it holds, the values
// turned to that type (canonical date texts become dates).
void TypeByValues(ResultSet& rs, int col);

// The date of a stored date text: the canonical forms fast, others as VB
// reads them.
std::optional<Date> StoredDate(std::string_view text);

}  // namespace erp::data
