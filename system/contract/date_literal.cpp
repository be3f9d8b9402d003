// Date literals: read the caller's date, write it back in the fixed form
// "YYYY/MM/DD" (with the time when it has one) between the kind's delimiters.
#include "date_literal.h"

#include <optional>

#include "erp/error.h"
#include "erp/vb.h"

namespace erp::contract {
namespace {

[[noreturn]] void NotADate(std::string_view shown) {
  Raise(kErrTypeMismatch, "Type mismatch: '" + std::string(shown) + "' is not a date");
}

std::string Wrap(Date d, std::string_view kind) {
  const char q = DateDelimiter(kind);
  return q + vb::FormatDate(d) + q;
}

}  // namespace

char DateDelimiter(std::string_view database_kind) { return database_kind == "MSACCESS" ? '#' : '\''; }

std::string DateLiteral(const Variant& value, std::string_view database_kind) {
  if (value.IsDate()) return Wrap(value.ToDate(), database_kind);
  if (value.IsString()) {
    const std::string text = value.ToString();
    if (auto d = vb::ParseDate(text)) return Wrap(*d, database_kind);
    NotADate(text);
  }
  NotADate(value.IsNull() ? "Null" : value.IsEmpty() || value.IsMissing() ? "" : value.ToString());
}

std::string CheckedDateLiteral(std::string_view literal, std::string_view database_kind) {
  std::string_view inner = literal;
  // Blanks around a literal are harmless; inside it they belong to the date text.
  while (!inner.empty() && inner.front() == ' ') inner.remove_prefix(1);
  while (!inner.empty() && inner.back() == ' ') inner.remove_suffix(1);
  if (inner.size() >= 2 && (inner.front() == '#' || inner.front() == '\'') && inner.back() == inner.front())
    inner = inner.substr(1, inner.size() - 2);
  // A quote or hash left inside means the text was no single literal.
  if (inner.find_first_of("'#") == std::string_view::npos)
    if (auto d = vb::ParseDate(inner)) return Wrap(*d, database_kind);
  NotADate(literal);
}

}  // namespace erp::contract
