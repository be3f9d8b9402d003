// The cells of a bulk read (erp/data/bulk_read.h) as the stock steps take
// them: a text without a copy, a Null text as empty, a Null sum as nothing.
#pragma once

#include <string>
#include <string_view>

#include "erp/data/bulk_read.h"

namespace erp::hodrin {

// A cell's text (empty for Null), without a copy when it holds one.
inline std::string_view TextOf(const data::BulkColumn& c, size_t row, std::string& buffer) {
  if (c.kind(row) == data::BulkColumn::Kind::Text) return c.TextView(row);
  buffer = c.IsNull(row) ? std::string() : c.Text(row);
  return buffer;
}
inline std::string TextOf(const data::BulkColumn& c, size_t row) {
  return c.IsNull(row) ? std::string() : c.Text(row);
}
// A sum over lines without quantities counts nothing.
inline double SumOf(const data::BulkColumn& c, size_t row) { return c.IsNull(row) ? 0.0 : c.Number(row); }
// A whole number, 0 for Null, as CLng gives it.
inline int32_t WholeOf(const data::BulkColumn& c, size_t row) { return c.IsNull(row) ? 0 : c.Value(row).ToLong(); }

}  // namespace erp::hodrin
