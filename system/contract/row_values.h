// The literals of the rows that the system writes itself (copied lines,
// rebuilt material lists): texts quoted with their quotes doubled, numbers
// in their plain form, and the time stamp of the moment in the fixed form
// "YYYY/MM/DD HH:MM:SS" between the database kind's delimiters. A Null
// number is written as Null, so that the database stores Null (or refuses a
// column that must not be Null) instead of reading invalid SQL.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "date_literal.h"
#include "erp/collection.h"
#include "erp/variant.h"
#include "erp/vb.h"

namespace erp::contract {

// A text literal; Null and Empty as ''.
inline std::string TextValue(const Variant& v) {
  return v.IsNull() || v.IsEmpty() ? "''" : vb::Quote(v.ToString());
}

// A text literal; Null as Null.
inline std::string TextOrNullValue(const Variant& v) { return v.IsNull() ? "Null" : vb::Quote(v.ToString()); }

// A number literal; Null as Null. A value that does not read as a number
// raises 13.
inline std::string NumberValue(const Variant& v) {
  if (v.IsNull()) return "Null";
  return vb::FormatDouble(v.ToDouble());
}

// The time stamp of a date in the fixed form, always with the time.
inline std::string StampValue(Date d, std::string_view database_kind) {
  const vb::DateParts t = vb::SplitDate(d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const char q = DateDelimiter(database_kind);
  return q + std::string(text) + q;
}

// The time stamp of the current moment.
inline std::string NowValue(std::string_view database_kind) { return StampValue(vb::Now(), database_kind); }

// The value at the first name exactly `name` (case included) of two
// parallel collections, or nothing when no name is `name`.
inline std::optional<Variant> ItemValue(const Variant& names, const Variant& values, std::string_view name) {
  auto n = AsCollection(names);
  for (int32_t i = 1; i <= n->Count(); ++i) {
    const Variant& item = n->Item(Variant(i));
    if (item.IsString() && item.ToString() == name) return AsCollection(values)->Item(Variant(i));
  }
  return std::nullopt;
}

// The same as text: "" when there is none, and for a Null value.
inline std::string ItemText(const Variant& names, const Variant& values, std::string_view name) {
  std::optional<Variant> v = ItemValue(names, values, name);
  return !v || v->IsNull() || v->IsEmpty() ? std::string() : v->ToString();
}

}  // namespace erp::contract
