// Result conversion of the PostgreSQL backend. Values arrive as text (the
// session asks for text results) in the ISO forms that the session asks
// for; each column is converted by the ADO type its OID maps to.
#include "pg_result.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "bulk_sink.h"
#include "cell_rows.h"
#include "erp/data/text_sizes.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::data::pg {

namespace {

// Built-in type OIDs (fixed in every PostgreSQL database).
constexpr Oid kBool = 16, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
              kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
              kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;
constexpr Oid kFirstNonBuiltin = 10000;

// DefinedSize of a text without a declared length, and of a memo.
constexpr int32_t kUnsizedText = 255;
constexpr int32_t kMemoSize = 536870910;

// How a column's text values are read.
enum class Kind { Boolean, Int16, Int32, Int64, Single, Double, Currency, Date, Time, String };

struct Column {
  ColumnInfo info;
  Kind kind = Kind::String;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string SqlList(const std::set<Oid>& oids) {
  std::string out;
  for (Oid o : oids) {
    if (!out.empty()) out += ',';
    out += std::to_string(o);
  }
  return out;
}

Result CatalogQuery(PGconn* conn, const std::string& sql) {
  Result r(PQexec(conn, sql.c_str()));
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
    Raise(kDbOther, std::string("Reading the database catalog failed: ") + PQresultErrorMessage(r.get()));
  return r;
}

// The declared length of a text column read from a table, or -1 for a
// memo, or 0 when the lookup does not know the column.
int DeclaredLength(const Catalog::Source& src) {
  if (src.table.empty()) return 0;
  const int32_t size = DeclaredTextSize(src.table, src.column);
  return size == kMemoTextSize ? -1 : size;
}

Column Describe(PGconn* conn, const PGresult* res, int i, Catalog& catalog) {
  Column c;
  c.info.name = Upper(PQfname(res, i));
  Oid type = PQftype(res, i);
  int mod = PQfmod(res, i);
  auto set = [&](int32_t code, int32_t size, Kind kind) {
    c.info.type = code;
    c.info.defined_size = size;
    c.kind = kind;
  };
  auto text = [&](int32_t declared) {
    Oid table = PQftable(res, i);
    int length = 0;
    if (table != InvalidOid) length = DeclaredLength(catalog.ColumnSource(conn, table, PQftablecol(res, i)));
    if (length < 0) return set(adLongVarWChar, kMemoSize, Kind::String);
    if (length == 0) length = declared;
    if (length <= 0) return set(adVarWChar, kUnsizedText, Kind::String);
    set(adVarWChar, length, Kind::String);
  };
  switch (type) {
    case kBool: return set(adBoolean, 2, Kind::Boolean), c;
    case kInt2: return set(adSmallInt, 2, Kind::Int16), c;
    case kInt4: return set(adInteger, 4, Kind::Int32), c;
    // Counts and sums of integers: a Long as Jet's, a Double when too large.
    case kOid:
    case kInt8: return set(adInteger, 4, Kind::Int64), c;
    case kFloat4: return set(adSingle, 4, Kind::Single), c;
    case kFloat8: return set(adDouble, 8, Kind::Double), c;
    case kNumeric: {
      // numeric(19,4) is the money column type; typmod is ((p << 16) | s) + 4.
      if (mod >= 4 && ((mod - 4) >> 16) == 19 && ((mod - 4) & 0xffff) == 4)
        return set(adCurrency, 8, Kind::Currency), c;
      return set(adDouble, 8, Kind::Double), c;
    }
    case kDate:
    case kTimestamp:
    case kTimestampTz: return set(adDate, 8, Kind::Date), c;
    case kTime: return set(adDate, 8, Kind::Time), c;
    case kVarchar:
    case kBpchar: return text(mod > 4 ? mod - 4 : 0), c;
    case kText:
    case kName:
    case kUnknown: return text(0), c;
    default: break;
  }
  if (type >= kFirstNonBuiltin && catalog.TypeName(conn, type) == "citext") return text(0), c;
  set(adVarWChar, kUnsizedText, Kind::String);
  return c;
}

// Two or four digits at s, or -1; a character past one that is no digit
// is not looked at.
int DigitsAt(const char* s, int n) {
  int v = 0;
  for (int k = 0; k < n; ++k) {
    if (s[k] < '0' || s[k] > '9') return -1;
    v = v * 10 + (s[k] - '0');
  }
  return v;
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]][+TZ]" (fractions of a second are dropped:
// the system's dates carry whole seconds).
Variant ReadDate(const char* s) {
  // The forms the server sends, read without sscanf (which costs more than
  // the rest of the row); each character is looked at only when those
  // before it are what the form asks, so none past the end is read.
  const int y = DigitsAt(s, 4);
  const int mo = y >= 0 && s[4] == '-' ? DigitsAt(s + 5, 2) : -1;
  const int day = mo >= 0 && s[7] == '-' ? DigitsAt(s + 8, 2) : -1;
  if (day >= 0 && s[10] == '\0') return Variant(vb::MakeDate(y, mo, day, 0, 0, 0));
  const int hour = day >= 0 && s[10] == ' ' ? DigitsAt(s + 11, 2) : -1;
  const int minute = hour >= 0 && s[13] == ':' ? DigitsAt(s + 14, 2) : -1;
  const int second = minute >= 0 && s[16] == ':' ? DigitsAt(s + 17, 2) : -1;
  if (second >= 0) return Variant(vb::MakeDate(y, mo, day, hour, minute, second));
  int f[6] = {};
  int n = std::sscanf(s, "%d-%d-%d %d:%d:%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
  if (n != 3 && n != 6) return Variant(std::string(s));  // infinity, BC dates: keep the text
  return Variant(vb::MakeDate(f[0], f[1], f[2], f[3], f[4], f[5]));
}

Variant ReadTime(const char* s) {
  int h = 0, mi = 0, sec = 0;
  if (std::sscanf(s, "%d:%d:%d", &h, &mi, &sec) != 3) return Variant(std::string(s));
  return Variant(Date{(h * 3600 + mi * 60 + sec) / 86400.0});
}

// numeric(19,4) text, read exactly into ten-thousandths.
Variant ReadCurrency(const char* s) {
  bool neg = *s == '-';
  if (neg || *s == '+') ++s;
  int64_t whole = 0, frac = 0;
  int digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*s)); ++s) whole = whole * 10 + (*s - '0');
  if (*s == '.')
    for (++s; std::isdigit(static_cast<unsigned char>(*s)) && digits < 4; ++s, ++digits) frac = frac * 10 + (*s - '0');
  while (digits++ < 4) frac *= 10;
  Currency c;
  c.scaled = whole * 10000 + frac;
  if (neg) c.scaled = -c.scaled;
  return Variant(c);
}

Variant ReadValue(Kind kind, const char* s) {
  switch (kind) {
    case Kind::Boolean: return Variant(*s == 't');
    case Kind::Int16: return Variant(static_cast<int16_t>(std::strtol(s, nullptr, 10)));
    case Kind::Int32: return Variant(static_cast<int32_t>(std::strtol(s, nullptr, 10)));
    case Kind::Int64: return Variant(static_cast<int64_t>(std::strtoll(s, nullptr, 10)));
    case Kind::Single: return Variant(std::strtof(s, nullptr));
    case Kind::Double: return Variant(std::strtod(s, nullptr));
    case Kind::Currency: return ReadCurrency(s);
    case Kind::Date: return ReadDate(s);
    case Kind::Time: return ReadTime(s);
    case Kind::String: break;
  }
  return Variant(std::string(s));
}

// One text value into a bulk column or a row of cells (both take the same
// appends), read as ReadValue reads it.
template <class Out>
void AppendValue(const PGresult* res, int row, int i, Kind kind, Out& out) {
  if (PQgetisnull(res, row, i)) return out.AppendNull();
  const char* s = PQgetvalue(res, row, i);
  switch (kind) {
    case Kind::Int16: return out.AppendInteger(static_cast<int16_t>(std::strtol(s, nullptr, 10)));
    case Kind::Int32: return out.AppendLong(static_cast<int32_t>(std::strtol(s, nullptr, 10)));
    case Kind::Int64: return out.AppendInt64(static_cast<int64_t>(std::strtoll(s, nullptr, 10)));
    case Kind::Double: return out.AppendDouble(std::strtod(s, nullptr));
    case Kind::String: return out.AppendText(std::string_view(s, static_cast<size_t>(PQgetlength(res, row, i))));
    default: return out.Append(ReadValue(kind, s));
  }
}

// A column's text values into a bulk column.
void AppendColumn(const PGresult* res, int i, Kind kind, BulkColumn& col) {
  const int ntuples = PQntuples(res);
  for (int row = 0; row < ntuples; ++row) AppendValue(res, row, i, kind, col);
}

}  // namespace

std::string Catalog::TypeName(PGconn* conn, Oid type) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = types_.find(type); it != types_.end()) return it->second;
  }
  Result r = CatalogQuery(conn, "SELECT typname FROM pg_type WHERE oid = " + std::to_string(type));
  std::string name = PQntuples(r.get()) ? PQgetvalue(r.get(), 0, 0) : "";
  std::lock_guard lock(mutex_);
  types_[type] = name;
  return name;
}

Catalog::Source Catalog::ColumnSource(PGconn* conn, Oid table, int column) {
  {
    std::lock_guard lock(mutex_);
    if (tables_seen_.count(table)) {
      auto it = columns_.find({table, column});
      return it == columns_.end() ? Source{} : it->second;
    }
  }
  Result r = CatalogQuery(conn,
                          "SELECT a.attrelid, a.attnum, c.relname, a.attname FROM pg_attribute a "
                          "JOIN pg_class c ON c.oid = a.attrelid WHERE a.attnum > 0 AND a.attrelid = " +
                              std::to_string(table));
  std::lock_guard lock(mutex_);
  tables_seen_[table] = true;
  for (int row = 0; row < PQntuples(r.get()); ++row)
    columns_[{table, std::atoi(PQgetvalue(r.get(), row, 1))}] = {PQgetvalue(r.get(), row, 2),
                                                                 PQgetvalue(r.get(), row, 3)};
  auto it = columns_.find({table, column});
  return it == columns_.end() ? Source{} : it->second;
}

void Catalog::Prefetch(PGconn* conn, const PGresult* res) {
  std::set<Oid> types, tables;
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < PQnfields(res); ++i) {
      Oid t = PQftype(res, i);
      if (t >= kFirstNonBuiltin && !types_.count(t)) types.insert(t);
      Oid table = PQftable(res, i);
      if (table != InvalidOid && !tables_seen_.count(table)) tables.insert(table);
    }
  }
  if (!types.empty()) {
    Result r = CatalogQuery(conn, "SELECT oid, typname FROM pg_type WHERE oid IN (" + SqlList(types) + ")");
    std::lock_guard lock(mutex_);
    for (Oid t : types) types_[t] = "";
    for (int row = 0; row < PQntuples(r.get()); ++row)
      types_[static_cast<Oid>(std::strtoul(PQgetvalue(r.get(), row, 0), nullptr, 10))] = PQgetvalue(r.get(), row, 1);
  }
  if (!tables.empty()) {
    Result r = CatalogQuery(conn,
                            "SELECT a.attrelid, a.attnum, c.relname, a.attname FROM pg_attribute a "
                            "JOIN pg_class c ON c.oid = a.attrelid WHERE a.attnum > 0 AND a.attrelid IN (" +
                                SqlList(tables) + ")");
    std::lock_guard lock(mutex_);
    for (Oid t : tables) tables_seen_[t] = true;
    for (int row = 0; row < PQntuples(r.get()); ++row)
      columns_[{static_cast<Oid>(std::strtoul(PQgetvalue(r.get(), row, 0), nullptr, 10)),
                std::atoi(PQgetvalue(r.get(), row, 1))}] = {PQgetvalue(r.get(), row, 2), PQgetvalue(r.get(), row, 3)};
  }
}

ResultSet ToResultSet(PGconn* conn, const PGresult* res, Catalog& catalog) {
  ResultSet out;
  if (PQresultStatus(res) != PGRES_TUPLES_OK) {
    const char* n = PQcmdTuples(const_cast<PGresult*>(res));
    out.rows_affected = (n && *n) ? std::strtoll(n, nullptr, 10) : 0;
    return out;
  }
  catalog.Prefetch(conn, res);
  int nfields = PQnfields(res), ntuples = PQntuples(res);
  std::vector<Kind> kinds;
  out.columns.reserve(nfields);
  for (int i = 0; i < nfields; ++i) {
    Column c = Describe(conn, res, i, catalog);
    out.columns.push_back(std::move(c.info));
    kinds.push_back(c.kind);
  }
  // A caller that reads by columns gets them filled column by column.
  if (BulkResult* bulk = TakeBulkSink()) {
    StartBulk(*bulk, out.columns);
    for (int i = 0; i < nfields; ++i) AppendColumn(res, i, kinds[i], bulk->columns[i]);
    bulk->rows = static_cast<size_t>(ntuples);
    return out;
  }
  // A read-only recordset gets compact cells when there is more than one
  // row: a result of one row (a Read by key) costs less as one row of Variants.
  if (ntuples > 1 && TakeCellsRequest()) {
    auto cells = std::make_shared<CellRows>(static_cast<size_t>(nfields));
    for (int row = 0; row < ntuples; ++row)
      for (int i = 0; i < nfields; ++i) AppendValue(res, row, i, kinds[i], *cells);
    out.cells = std::move(cells);
    return out;
  }
  out.rows.reserve(ntuples);
  for (int row = 0; row < ntuples; ++row) {
    std::vector<Variant> values;
    values.reserve(nfields);
    for (int i = 0; i < nfields; ++i)
      values.push_back(PQgetisnull(res, row, i) ? Variant::Null() : ReadValue(kinds[i], PQgetvalue(res, row, i)));
    out.rows.push_back(std::move(values));
  }
  return out;
}

}  // namespace erp::data::pg
