// The literals of the rows that the order classes write with statements of
// their own (copied and imported order lines, saved material lists): texts
// with their quotes doubled, numbers in their plain form or Null, and the
// time stamp of the write in the fixed form between the database kind's
// delimiters.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "contract/date_literal.h"
#include "erp/variant.h"
#include "erp/vb.h"

namespace erp::velmora {

// A text literal; a Null value enters as the empty text.
inline std::string TextLiteral(const Variant& v) { return vb::Quote(v.IsNull() ? std::string() : v.ToString()); }

// A text literal, or Null for a Null value.
inline std::string TextOrNull(const Variant& v) { return v.IsNull() ? "Null" : vb::Quote(v.ToString()); }

// A number in its plain form, or Null for a Null value; a value that is no
// number raises 13.
inline std::string NumberLiteral(const Variant& v) { return v.IsNull() ? "Null" : vb::FormatDouble(v.ToDouble()); }

// The current date and time as "YYYY/MM/DD HH:MM:SS" between the
// delimiters of the database kind.
inline std::string NowLiteral(std::string_view database_kind) {
  const vb::DateParts p = vb::SplitDate(vb::Now());
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                p.second);
  const char q = contract::DateDelimiter(database_kind);
  return q + std::string(text) + q;
}

}  // namespace erp::velmora
