// The cells of a result read by columns (erp/data/bulk_read.h) as the
// reports read them from a Field: a key's text with a Null as the empty text.
#pragma once

#include <cstddef>
#include <string>

#include "erp/data/bulk_read.h"

namespace erp::contract {

// The cell's text; a Null as the empty text.
inline std::string CellText(const data::BulkColumn& column, size_t row) {
  return column.IsNull(row) ? std::string() : column.Text(row);
}

}  // namespace erp::contract
