// Declared SQLite column types to ADO types, and the reading of values.
#include "sqlite_types.h"

#include <cctype>
#include <initializer_list>
#include <cstdlib>
#include <string>

#include "erp/error.h"
#include "erp/vb.h"

namespace erp::data {
namespace {

// The cast to unsigned char is needed because toupper is undefined for the negative values a plain
// char may hold.
std::string Upper(const char* s) {
  std::string u;
  for (; *s; ++s) u += static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
  return u;
}

// A text shorter than the prefix simply fails to match; compare clamps the length.
bool Starts(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Reads the first number after the parenthesis: VARCHAR(50) gives 50. A word such as MAX reads as
// 0 and so gives def.
int SizeInParens(const std::string& s, int def) {
  size_t p = s.find('(');
  if (p == std::string::npos) return def;
  int n = std::atoi(s.c_str() + p + 1);
  return n > 0 ? n : def;
}

// The caller must have checked that at + n lies within the text. The -1 for a non-digit is below
// every range the callers accept.
int Digits(std::string_view s, size_t at, size_t n) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;  // ASCII digits only, without the locale's table
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// "YYYY/MM/DD" or "YYYY/MM/DD HH:MM:SS" exactly.
std::optional<Date> CanonicalDate(std::string_view t) {
  // Only these two lengths pass, which keeps all the fixed positions read below in range.
  if (t.size() != 10 && t.size() != 19) return std::nullopt;
  if (t[4] != '/' || t[7] != '/') return std::nullopt;
  int y = Digits(t, 0, 4), m = Digits(t, 5, 2), d = Digits(t, 8, 2);
  // Also catches the -1 of Digits. VB dates begin at year 100, so 0024/01/02 is not canonical.
  if (y < 100 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  int hh = 0, mi = 0, ss = 0;
  if (t.size() == 19) {
    if (t[10] != ' ' || t[13] != ':' || t[16] != ':') return std::nullopt;
    hh = Digits(t, 11, 2), mi = Digits(t, 14, 2), ss = Digits(t, 17, 2);
    if (hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59) return std::nullopt;
  }
  try {
    return vb::MakeDate(y, m, d, hh, mi, ss);
  } catch (const RuntimeError&) {
    return std::nullopt;  // 31 April and the like
  }
}

// Through the column's value: the handle takes no mutex, and each
// sqlite3_column_* call would find the value anew.
std::string_view TextOf(sqlite3_value* v) {
  // The view points into SQLite's own memory and must be used or copied before the statement steps
  // on.
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// Text in a numeric column is kept rather than lost: "12.5" reads as the number 12.5, "n/a" stays
// text.
Variant NumberOrText(std::string_view t) {
  if (auto d = vb::ParseNumber(t)) return Variant(*d);
  return Variant(t);
}

}  // namespace

// The fixed form is tried first since it needs no general parsing; a text that neither reader
// accepts gives no date, and ColumnValue then returns it as text.
std::optional<Date> StoredDate(std::string_view text) {
  if (auto d = CanonicalDate(text)) return d;
  return vb::ParseDate(text);
}

// Fills in the column's ADO type and size and returns how its cells are to be read. SQLite
// declares no type for an expression, so that column is text only until ValueTyping has seen its
// values.
ValueKind KindOfDeclared(const char* decl, ColumnInfo& col) {
  if (!decl) {
    col.type = adVarWChar;
    col.defined_size = 255;
    return ValueKind::ByValue;
  }
  std::string u = Upper(decl);
  // The character types stand apart from the table because their size comes from the declaration:
  // VARCHAR(50) gives 50, plain VARCHAR 255.
  if (Starts(u, "VARCHAR") || Starts(u, "NVARCHAR") || Starts(u, "CHAR") || Starts(u, "NCHAR") ||
      Starts(u, "VARWCHAR") || Starts(u, "CHARACTER")) {
    col.type = adVarWChar;
    col.defined_size = SizeInParens(u, 255);
    return ValueKind::Text;
  }
  // Declared type names by their first word, the first match winning (so
  // SMALLINT before INT, BIGINT before INT).
  struct Declared {
    std::initializer_list<const char*> prefixes;
    int32_t type;
    int32_t size;
    ValueKind kind;
  };
  // Matched by prefix, so INTEGER is found by INT and DATETIME by DATE. Sizes in parentheses are
  // ignored here: DECIMAL(10,2) becomes adDouble of size 8.
  static const Declared kDeclared[] = {
      {{"TEXT", "MEMO", "NTEXT", "LONGTEXT", "CLOB"}, adLongVarWChar, 536870910, ValueKind::Text},
      {{"SMALLINT", "TINYINT", "BYTE"}, adSmallInt, 2, ValueKind::SmallInt},
      {{"BIGINT"}, adBigInt, 8, ValueKind::BigInt},
      {{"INT", "LONG", "COUNTER", "AUTOINCREMENT"}, adInteger, 4, ValueKind::Integer},
      {{"REAL", "SINGLE"}, adSingle, 4, ValueKind::Single},
      {{"DOUBLE", "FLOAT", "NUMERIC", "DECIMAL", "NUMBER"}, adDouble, 8, ValueKind::Double},
      {{"CURRENCY", "MONEY"}, adCurrency, 8, ValueKind::Currency},
      {{"DATE", "TIME"}, adDate, 8, ValueKind::Date},
      {{"BIT", "BOOL", "YESNO", "LOGICAL"}, adBoolean, 2, ValueKind::Boolean},
  };
  for (const Declared& d : kDeclared)
    for (const char* prefix : d.prefixes)
      if (Starts(u, prefix)) {
        col.type = d.type;
        col.defined_size = d.size;
        return d.kind;
      }
  // A declared name that matches nothing is typed by its values, like an expression.
  col.type = adVarWChar;
  col.defined_size = 255;
  return ValueKind::ByValue;
}

// SQLite lets a cell hold another class than its column declares, so each kind also handles the
// mismatches. AppendCell in sqlite_bulk.cpp repeats the common cases and calls this for the rest;
// a change to one must be made in both.
Variant ColumnValue(sqlite3_stmt* st, int c, ValueKind kind) {
  sqlite3_value* v = sqlite3_column_value(st, c);
  // Read before any text is asked for, because sqlite3_value_text may convert the value and leave
  // its type undefined.
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_NULL) return Variant::Null();
  switch (kind) {
    case ValueKind::Text:
      return Variant(TextOf(v));
    case ValueKind::Integer:
    case ValueKind::BigInt:
      if (t == SQLITE_INTEGER) return Variant(static_cast<int64_t>(sqlite3_value_int64(v)));
      if (t == SQLITE_FLOAT) return Variant(sqlite3_value_double(v));
      return NumberOrText(TextOf(v));
    case ValueKind::SmallInt:
      if (t == SQLITE_INTEGER) {
        sqlite3_int64 i = sqlite3_value_int64(v);
        // A value that does not fit, such as 40000, is returned wider instead of being cut to 16
        // bits.
        if (i >= INT16_MIN && i <= INT16_MAX) return Variant(static_cast<int16_t>(i));
        return Variant(static_cast<int64_t>(i));
      }
      if (t == SQLITE_FLOAT) return Variant(sqlite3_value_double(v));
      return NumberOrText(TextOf(v));
    case ValueKind::Double:
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Variant(sqlite3_value_double(v));
      return NumberOrText(TextOf(v));
    case ValueKind::Single:
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Variant(static_cast<float>(sqlite3_value_double(v)));
      return NumberOrText(TextOf(v));
    case ValueKind::Currency:
      // Currency counts ten-thousandths: 12 is stored as 120000.
      if (t == SQLITE_INTEGER) return Variant(Currency{sqlite3_value_int64(v) * 10000});
      if (t == SQLITE_FLOAT) return Variant(Currency::FromDouble(sqlite3_value_double(v)));
      if (auto d = vb::ParseNumber(TextOf(v))) return Variant(Currency::FromDouble(*d));
      return Variant(TextOf(v));
    case ValueKind::Date:
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Variant(Date{sqlite3_value_double(v)});
      if (auto d = StoredDate(TextOf(v))) return Variant(*d);
      return Variant(TextOf(v));
    case ValueKind::Boolean:
      // Any number but zero is true, so both 1 and VB's -1 are.
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Variant(sqlite3_value_double(v) != 0);
      {
        std::string_view s = TextOf(v);
        if (vb::IEquals(s, "true")) return Variant(true);
        if (vb::IEquals(s, "false")) return Variant(false);
        if (auto d = vb::ParseNumber(s)) return Variant(*d != 0);
        return Variant(s);
      }
    case ValueKind::ByValue:
      switch (t) {
        case SQLITE_INTEGER: return Variant(static_cast<int64_t>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
        default: return Variant(TextOf(v));
      }
  }
  // Every case above returns, so only a kind without a case gets here.
  return Variant::Null();
}

// Takes one non-Null value; callers skip Nulls, so a column of Nulls leaves any_ unset. The flags
// are only ever cleared here: one text and one number together clear all three, and the column
// becomes text.
void ValueTyping::See(const std::string_view* text, bool is_long) {
  any_ = true;
  if (text) {
    all_int_ = all_num_ = false;
    longest_ = std::max(longest_, vb::Len(*text));
    // Only the canonical form counts, not all that StoredDate accepts. CanonicalDateOf relies on
    // this when it converts the cells later.
    if (all_date_ && !CanonicalDate(*text)) all_date_ = false;
  } else {
    all_date_ = false;
    if (!is_long) all_int_ = false;
  }
}

// Sets the column's type and tells the caller how to turn the cells. Whole numbers must be tested
// before numbers, since they satisfy both: 1 and 2 keep their cells, 1 and 2.5 all become doubles.
ValueTyping::As ValueTyping::Apply(ColumnInfo& col) const {
  if (!any_) return As::Keep;  // no value to judge by: stays text
  if (all_int_) {
    col.type = adInteger;
    col.defined_size = 4;
    return As::Keep;
  }
  if (all_num_) {
    col.type = adDouble;
    col.defined_size = 8;
    return As::Double;
  }
  if (all_date_) {
    col.type = adDate;
    col.defined_size = 8;
    return As::Date;
  }
  // 255 is the least size: a longest text of 12 gives 255, one of 300 gives 300.
  col.defined_size = static_cast<int32_t>(std::max<size_t>(longest_, 255));
  return As::Text;  // mixed numbers and texts read as texts, as a text column would
}

// Dereferences without a test, so it may be called only on texts of a column for which Apply
// returned As::Date.
Date CanonicalDateOf(std::string_view text) { return *CanonicalDate(text); }

// Two passes, because no cell can be turned before the last one has been seen. TypeColumn and
// FinishCells do the same over their own storage and must keep giving the same types.
void TypeByValues(ResultSet& rs, int c) {
  ValueTyping typing;
  for (auto& row : rs.rows) {
    const Variant& v = row[c];
    if (v.IsNull()) continue;
    if (v.IsString()) {
      const std::string_view s = std::get<std::string>(v.raw());
      typing.See(&s, false);
    } else {
      // Only an int32_t counts as whole; any other value that is not text rules out adInteger for
      // the column.
      typing.See(nullptr, std::holds_alternative<int32_t>(v.raw()));
    }
  }
  const ValueTyping::As as = typing.Apply(rs.columns[c]);
  if (as == ValueTyping::As::Keep) return;
  for (auto& row : rs.rows) {
    Variant& v = row[c];
    if (v.IsNull()) continue;
    if (as == ValueTyping::As::Double) v = Variant(v.ToDouble());
    else if (as == ValueTyping::As::Date) v = Variant(CanonicalDateOf(std::get<std::string>(v.raw())));
    else if (!v.IsString()) v = Variant(v.ToString());
  }
}

}  // namespace erp::data
