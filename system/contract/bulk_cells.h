// The cells of a result read by columns (erp/data/bulk_read.h) as business
// code reads them from a Field: a key's text with a Null as the empty text,
// a sum over no quantities as nothing, a whole number as CLng gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "erp/data/bulk_read.h"

namespace erp::contract {

// The cell's text; a Null as the empty text.
inline std::string CellText(const data::BulkColumn& column, size_t row) {
  return column.IsNull(row) ? std::string() : column.Text(row);
}
// The same without a copy when the cell holds a text; `buffer` holds any
// other cell's text for as long as the view is used.
inline std::string_view CellTextView(const data::BulkColumn& column, size_t row, std::string& buffer) {
  if (column.kind(row) == data::BulkColumn::Kind::Text) return column.TextView(row);
  buffer = CellText(column, row);
  return buffer;
}
// A sum over lines without quantities counts nothing.
inline double CellSum(const data::BulkColumn& column, size_t row) {
  return column.IsNull(row) ? 0.0 : column.Number(row);
}
// A whole number, 0 for Null, as CLng gives it.
inline int32_t CellWhole(const data::BulkColumn& column, size_t row) {
  return column.IsNull(row) ? 0 : column.Value(row).ToLong();
}

}  // namespace erp::contract
