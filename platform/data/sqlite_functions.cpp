// Jet / SQL Server functions that SQLite lacks (YEAR, ISNULL, NZ, LEN, MID,
// NOW, DATEADD, ...), registered on every handle. Arguments arrive as
// Variants, dates as their stored text; date results go back in the stored
// date form, so they compare with date columns as dates do.
#include "sqlite_functions.h"

#include <cmath>
#include <string>
#include <vector>

#include "erp/error.h"
#include "erp/vb.h"
#include "sqlite_types.h"

namespace erp::data {
namespace {

using Fn = Variant (*)(std::vector<Variant>& a);

// Converts one SQL argument by its SQLite storage class. A blob has no case of its own and is read
// as text like any string.
Variant Arg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Variant::Null();
    case SQLITE_INTEGER: return Variant(static_cast<int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    default: {
      // The text is fetched in its own statement, before sqlite3_value_bytes, so that the byte
      // count belongs to the UTF-8 form just produced.
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return Variant(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v))));
    }
  }
}

// The type held in the Variant picks the SQLite result. Null and Empty both become NULL, True
// becomes 1 rather than VB's -1, and whatever has no branch of its own leaves as a real.
void Result(sqlite3_context* ctx, const Variant& r) {
  const auto& raw = r.raw();
  if (r.IsNull() || r.IsEmpty()) sqlite3_result_null(ctx);
  else if (auto b = std::get_if<bool>(&raw)) sqlite3_result_int(ctx, *b ? 1 : 0);
  else if (auto i = std::get_if<int16_t>(&raw)) sqlite3_result_int(ctx, *i);
  else if (auto l = std::get_if<int32_t>(&raw)) sqlite3_result_int(ctx, *l);
  else if (auto d = std::get_if<Date>(&raw)) {
    std::string s = vb::FormatDate(*d);
    // SQLITE_TRANSIENT has SQLite copy the bytes at once; s is gone when this branch ends.
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  } else if (r.IsString()) {
    const auto& s = std::get<std::string>(raw);
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  } else sqlite3_result_double(ctx, r.ToDouble());
}

// The one callback SQLite knows for every entry of kFunctions. The function to run comes from the
// user data set at registration, so Fn must stay a plain function pointer.
void Thunk(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Fn fn = reinterpret_cast<Fn>(sqlite3_user_data(ctx));
  std::vector<Variant> a;
  a.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) a.push_back(Arg(argv[i]));
  // SQLite's frames above are C and no exception may pass through them, so a failure becomes an
  // SQL error that ends the statement with its message.
  try {
    Result(ctx, fn(a));
  } catch (const RuntimeError& e) {
    sqlite3_result_error(ctx, e.description().c_str(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

bool AnyNull(const std::vector<Variant>& a) {
  for (auto& v : a)
    if (v.IsNull()) return true;
  return false;
}

// A date argument: a stored date text, a date serial, or a text VB reads.
Date DateArg(const Variant& v) {
  // Text is tried as date columns read it, so YEAR of a stored date agrees with the cell a
  // recordset shows.
  if (v.IsString())
    if (auto d = StoredDate(v.ToString())) return *d;
  // A number is taken as a serial, days with the time as fraction: 45292.5 is noon on 1 January
  // 2024.
  if (v.IsNumber()) return Date{v.ToDouble()};
  return v.ToDate();
}

// Part is a template argument, so each instance is an ordinary function that fits the table's Fn
// without any state to carry.
template <int (*Part)(Date)>
Variant DatePartFn(std::vector<Variant>& a) {
  if (a[0].IsNull()) return Variant::Null();
  return Variant(static_cast<int32_t>(Part(DateArg(a[0]))));
}

// Both meanings share one name in the table; the argument count tells them apart.
Variant IsNullFn(std::vector<Variant>& a) {
  if (a.size() == 1) return Variant(a[0].IsNull());    // Jet: IsNull(x)
  return a[0].IsNull() ? a[1] : a[0];                   // SQL Server: ISNULL(x, default)
}
// With one argument Null turns into an empty text, not 0; NZ(x, 0) is the form that yields a
// number.
Variant NzFn(std::vector<Variant>& a) {
  if (!a[0].IsNull()) return a[0];
  return a.size() > 1 ? a[1] : Variant("");
}
// Measures the value's text, so LEN(10) is 2.
Variant LenFn(std::vector<Variant>& a) {
  if (a[0].IsNull()) return Variant::Null();
  return Variant(static_cast<int64_t>(vb::Len(a[0].ToString())));
}
Variant LeftFn(std::vector<Variant>& a) {
  if (AnyNull(a)) return Variant::Null();
  // The count is clamped before the cast; -1 as size_t would ask for the whole text instead of
  // none.
  return Variant(vb::Left(a[0].ToString(), static_cast<size_t>(std::max(0, a[1].ToLong()))));
}
Variant RightFn(std::vector<Variant>& a) {
  if (AnyNull(a)) return Variant::Null();
  return Variant(vb::Right(a[0].ToString(), static_cast<size_t>(std::max(0, a[1].ToLong()))));
}
Variant MidFn(std::vector<Variant>& a) {
  if (AnyNull(a)) return Variant::Null();
  int32_t start = a[1].ToLong();
  // Positions count from 1. A smaller start raises here, and Thunk reports it as the statement's
  // error.
  if (start < 1) Raise(kErrInvalidCall);
  // Stays unset in the two-argument form, which is not the same as a length of 0.
  std::optional<size_t> n;
  if (a.size() > 2) n = static_cast<size_t>(std::max(0, a[2].ToLong()));
  return Variant(vb::Mid(a[0].ToString(), static_cast<size_t>(start), n));
}
Variant UCaseFn(std::vector<Variant>& a) {
  return a[0].IsNull() ? Variant::Null() : Variant(vb::UCase(a[0].ToString()));
}
Variant LCaseFn(std::vector<Variant>& a) {
  return a[0].IsNull() ? Variant::Null() : Variant(vb::LCase(a[0].ToString()));
}
// The C... conversions make no Null test of their own, unlike LEN or INT: Null goes straight to
// the Variant's conversion.
Variant CStrFn(std::vector<Variant>& a) { return Variant(a[0].ToString()); }
Variant CDblFn(std::vector<Variant>& a) { return Variant(a[0].ToDouble()); }
Variant CLngFn(std::vector<Variant>& a) { return Variant(a[0].ToLong()); }
Variant CIntFn(std::vector<Variant>& a) { return Variant(a[0].ToInteger()); }
Variant CDateFn(std::vector<Variant>& a) { return Variant(DateArg(a[0])); }
Variant IntFn(std::vector<Variant>& a) {
  return a[0].IsNull() ? Variant::Null() : Variant(vb::Int(a[0].ToDouble()));
}
// Fix cuts toward zero where Int goes down: FIX(-2.5) is -2, INT(-2.5) is -3.
Variant FixFn(std::vector<Variant>& a) {
  return a[0].IsNull() ? Variant::Null() : Variant(vb::Fix(a[0].ToDouble()));
}
Variant NowFn(std::vector<Variant>&) { return Variant(vb::Now()); }
Variant TodayFn(std::vector<Variant>&) { return Variant(vb::Today()); }
// Arguments come in VB's order: interval, count, date.
Variant DateAddFn(std::vector<Variant>& a) {
  if (AnyNull(a)) return Variant::Null();
  return Variant(vb::DateAdd(a[0].ToString(), a[1].ToDouble(), DateArg(a[2])));
}
Variant DateDiffFn(std::vector<Variant>& a) {
  if (AnyNull(a)) return Variant::Null();
  return Variant(static_cast<int64_t>(vb::DateDiff(a[0].ToString(), DateArg(a[1]), DateArg(a[2]))));
}

struct Def {
  const char* name;
  // SQLite picks the entry by this exact count and refuses other calls, which is why the functions
  // index a[] unchecked. A wrong count here would let them read past the vector.
  int args;
  Fn fn;
  // True lets SQLite compute a call with constant arguments once and reuse the result, so it must
  // stay false for whatever reads the clock.
  bool deterministic;
};

// ISNULL, LEFT and RIGHT are SQLite keywords; their functions are reached only under the JET_
// names, which statements must use.
const Def kFunctions[] = {
    {"YEAR", 1, DatePartFn<vb::Year>, true},
    {"MONTH", 1, DatePartFn<vb::Month>, true},
    {"DAY", 1, DatePartFn<vb::Day>, true},
    {"HOUR", 1, DatePartFn<vb::Hour>, true},
    {"MINUTE", 1, DatePartFn<vb::Minute>, true},
    {"SECOND", 1, DatePartFn<vb::Second>, true},
    {"JET_ISNULL", 1, IsNullFn, true},
    {"JET_ISNULL", 2, IsNullFn, true},
    {"NZ", 1, NzFn, true},
    {"NZ", 2, NzFn, true},
    {"LEN", 1, LenFn, true},
    {"JET_LEFT", 2, LeftFn, true},
    {"JET_RIGHT", 2, RightFn, true},
    {"MID", 2, MidFn, true},
    {"MID", 3, MidFn, true},
    {"UCASE", 1, UCaseFn, true},
    {"LCASE", 1, LCaseFn, true},
    {"CSTR", 1, CStrFn, true},
    {"CDBL", 1, CDblFn, true},
    {"CLNG", 1, CLngFn, true},
    {"CINT", 1, CIntFn, true},
    {"CDATE", 1, CDateFn, true},
    {"INT", 1, IntFn, true},
    {"FIX", 1, FixFn, true},
    {"NOW", 0, NowFn, false},
    {"GETDATE", 0, NowFn, false},
    {"DATE", 0, TodayFn, false},   // Jet's Date(): today; date(x) stays SQLite's own
    {"DATEADD", 3, DateAddFn, true},
    {"DATEDIFF", 3, DateDiffFn, true},
};

}  // namespace

// Functions belong to one connection, so each handle needs its own call before statements that use
// them are prepared.
void RegisterJetFunctions(sqlite3* db) {
  for (const Def& d : kFunctions) {
    int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, d.name, d.args, flags, reinterpret_cast<void*>(d.fn), Thunk, nullptr, nullptr,
                               nullptr);
  }
  RegisterJetLike(db);
}

}  // namespace erp::data
