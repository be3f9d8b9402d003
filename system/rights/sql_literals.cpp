// Value forms of the generated INSERT and UPDATE statements.
#include "rights/sql_literals.h"

#include <cmath>
#include <optional>

#include "erp/error.h"
#include "erp/object.h"
#include "erp/vb.h"

namespace erp::kernwal {
namespace {

using erp::Variant;
using erp::VarType;

enum class ColumnKind { Number, Date, Boolean, Other };

ColumnKind KindOf(int32_t type) {
  switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 14: case 16: case 20: case 128: case 131:
      return ColumnKind::Number;
    case 7: case 133: case 134: case 135:
      return ColumnKind::Date;
    case 11:
      return ColumnKind::Boolean;
    default:
      return ColumnKind::Other;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for "-12", "12.5", "1.5E-05": text that the databases read as a
// number literal exactly as it stands.
bool IsPlainNumber(std::string_view t) {
  size_t i = 0, n = t.size();
  if (i < n && t[i] == '-') ++i;
  size_t digits = i;
  while (i < n && IsDigit(t[i])) ++i;
  if (i == digits) return false;
  if (i < n && t[i] == '.') {
    size_t frac = ++i;
    while (i < n && IsDigit(t[i])) ++i;
    if (i == frac) return false;
  }
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp = i;
    while (i < n && IsDigit(t[i])) ++i;
    if (i == exp) return false;
  }
  return i == n;
}

std::string_view TrimBlanks(std::string_view t) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}

std::string DoubleText(double d) {
  if (!std::isfinite(d)) erp::Raise(erp::kErrOverflow);
  return erp::vb::FormatDouble(d);
}

// The number literal of a value that reads as a number. A text is kept as
// written only when it is already a plain number; any other accepted text
// ("1,000", "&H10", " 12 ") is written as the number it reads as.
std::string NumberLiteral(const Variant& v) {
  switch (v.type()) {
    case VarType::Boolean: return v.ToBool() ? "-1" : "0";
    case VarType::Integer: case VarType::Long: return std::to_string(v.ToLong());
    case VarType::Single: {
      float f = v.ToSingle();
      if (!std::isfinite(f)) erp::Raise(erp::kErrOverflow);
      return erp::vb::FormatSingle(f);
    }
    case VarType::Currency: return erp::vb::FormatCurrency(v.ToCurrency());
    case VarType::String: {
      std::string text = v.ToString();
      std::string_view t = TrimBlanks(text);
      if (IsPlainNumber(t)) return std::string(t);
      return DoubleText(*erp::vb::ParseNumber(text));
    }
    default: return DoubleText(v.ToDouble());
  }
}

// The values a whole-number column holds: adTinyInt, adSmallInt (VB's
// Integer), adInteger (VB's Long) and adBigInt; none for other types.
struct WholeRange {
  double low, above;  // low <= value < above
};

std::optional<WholeRange> WholeRangeOf(int32_t type) {
  switch (type) {
    case 16: return WholeRange{-128.0, 128.0};
    case 2: return WholeRange{-32768.0, 32768.0};
    case 3: return WholeRange{-2147483648.0, 2147483648.0};
    case 20: return WholeRange{-9223372036854775808.0, 9223372036854775808.0};
    default: return std::nullopt;
  }
}

// A number for a whole-number column, as VB's CInt/CLng give it: rounded
// half to even, error 6 beyond the column's range. Written so, both engines
// store the value the business rule decided on (SQLite would keep 0.5 as it
// stands, PostgreSQL would round it half away from zero).
std::string WholeLiteral(const Variant& v, const WholeRange& range) {
  const double d = erp::vb::RoundHalfEven(v.ToDouble());
  if (!(d >= range.low && d < range.above)) erp::Raise(erp::kErrOverflow);
  return std::to_string(static_cast<long long>(d));
}

// The date a value reads as, or none.
std::optional<erp::Date> DateOf(const Variant& v) {
  if (v.IsDate()) return v.ToDate();
  if (v.IsString()) return erp::vb::ParseDate(v.ToString());
  return std::nullopt;
}

std::string DateLiteral(erp::Date d, std::string_view kind) {
  std::string text = erp::vb::FormatDate(d);
  if (kind == "MSACCESS") return "#" + text + "#";
  return erp::vb::Quote(text);
}

bool IsBooleanWord(const Variant& v) {
  if (!v.IsString()) return false;
  std::string s = v.ToString();
  return erp::vb::IEquals(s, "True") || erp::vb::IEquals(s, "False");
}

// Unset, Null or any other value in a column of text or an unlisted type.
std::string OtherLiteral(const Variant& v) {
  if (v.IsEmpty()) return "''";
  if (v.IsNull()) return "Null";
  return erp::vb::Quote(v.ToString());
}

}  // namespace

std::string ValueLiteral(const Variant& given, int32_t column_type, std::string_view database_kind) {
  // A field object stands for its value.
  Variant v = given.IsObject() ? given.ToObject()->DefaultValue() : given;
  switch (KindOf(column_type)) {
    case ColumnKind::Number:
      // The unset value counts as a number but has no number text: Null
      // keeps the statement valid.
      if (v.IsEmpty()) return "Null";
      if (erp::vb::IsNumeric(v)) {
        if (auto whole = WholeRangeOf(column_type)) return WholeLiteral(v, *whole);
        return NumberLiteral(v);
      }
      return OtherLiteral(v);
    case ColumnKind::Date:
      if (auto d = DateOf(v)) return DateLiteral(*d, database_kind);
      return "Null";
    case ColumnKind::Boolean:
      if (v.IsEmpty() || v.IsNull()) return "Null";
      if (v.type() == VarType::Boolean) return v.ToBool() ? "True" : "False";
      if (erp::vb::IsNumeric(v)) return NumberLiteral(v);
      if (IsBooleanWord(v)) return erp::vb::IEquals(v.ToString(), "True") ? "True" : "False";
      return OtherLiteral(v);
    case ColumnKind::Other:
      return OtherLiteral(v);
  }
  return OtherLiteral(v);
}

}  // namespace erp::kernwal
