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

// The judgement behind TypeByValues, value by value (Nulls are not shown):
// what the column's type becomes and how its values are turned.
class ValueTyping {
 public:
  enum class As { Keep, Double, Date, Text };
  // A text value, or a number (is_long: a Long).
  void See(const std::string_view* text, bool is_long);
  // Sets the column's type and size; what its non-Null values become.
  As Apply(ColumnInfo& col) const;

 private:
  bool any_ = false, all_int_ = true, all_num_ = true, all_date_ = true;
  size_t longest_ = 0;
};
// The date of a text that ValueTyping found canonical.
Date CanonicalDateOf(std::string_view text);

// The date of a stored date text: the canonical forms fast, others as VB
// reads them.
std::optional<Date> StoredDate(std::string_view text);

}  // namespace erp::data
