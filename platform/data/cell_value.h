// The Variant a typed result cell stands for, shared by the two typed
// stores of result cells (the columns of bulk_read.h and the compact rows of
// a read-only recordset, cell_rows.h), so that both give what Field.Value
// gives for the same cell.
#pragma once

#include <cstdint>

#include "erp/data/bulk_read.h"
#include "erp/variant.h"

namespace erp::data {

// `n` holds the cell's number as `i` (whole kinds, currency) or `d` (the
// others); `text()` gives a text cell's characters and is called only for one.
template <class Number, class TextOf>
inline Variant CellVariant(BulkColumn::Kind kind, const Number& n, TextOf text) {
  using Kind = BulkColumn::Kind;
  switch (kind) {
    case Kind::Null: return Variant::Null();
    case Kind::Boolean: return Variant(n.i != 0);
    case Kind::Integer: return Variant(static_cast<int16_t>(n.i));
    case Kind::Long: return Variant(static_cast<int32_t>(n.i));
    case Kind::Single: return Variant(static_cast<float>(n.d));
    case Kind::Double: return Variant(n.d);
    case Kind::Currency: return Variant(Currency{n.i});
    case Kind::Date: return Variant(Date{n.d});
    case Kind::Text: return Variant(text());
  }
  return Variant::Null();
}

}  // namespace erp::data
