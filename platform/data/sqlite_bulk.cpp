// SQLite cells into the columns of a bulk result or the compact rows of a
// read-only recordset: the common cases (texts, whole numbers, reals, dates)
// straight from the column's value, every other case by ColumnValue, so that
// each cell reads back as the Variant a Recordset holds.
#include "sqlite_bulk.h"

namespace erp::data {
namespace {

// A column typed by its values, its cells turned as TypeByValues turns them.
void TypeColumn(BulkColumn& col) {
  ValueTyping typing;
  for (size_t r = 0; r < col.size(); ++r) {
    if (col.IsNull(r)) continue;
    if (col.kind(r) == BulkColumn::Kind::Text) {
      const std::string_view s = col.TextView(r);
      typing.See(&s, false);
    } else {
      typing.See(nullptr, col.kind(r) == BulkColumn::Kind::Long);
    }
  }
  ColumnInfo info = col.info();
  const ValueTyping::As as = typing.Apply(info);
  if (as == ValueTyping::As::Keep) {
    col.SetInfo(std::move(info));
    return;
  }
  BulkColumn turned(std::move(info));
  for (size_t r = 0; r < col.size(); ++r) {
    if (col.IsNull(r)) turned.AppendNull();
    else if (as == ValueTyping::As::Double) turned.AppendDouble(col.Number(r));
    else if (as == ValueTyping::As::Date) turned.AppendDate(CanonicalDateOf(col.TextView(r)));
    else if (col.kind(r) == BulkColumn::Kind::Text) turned.AppendText(col.TextView(r));
    else turned.AppendText(col.Text(r));
  }
  col = std::move(turned);
}

}  // namespace

namespace {

std::string_view TextOf(sqlite3_value* v) {
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// One cell into a bulk column or a row of cells (both take the same
// appends). The value is read through the column's sqlite3_value: the
// handle takes no mutex, and each sqlite3_column_* call would find it anew.
template <class Out>
void AppendCell(sqlite3_stmt* st, int c, ValueKind kind, Out& out) {
  sqlite3_value* v = sqlite3_column_value(st, c);
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_NULL) return out.AppendNull();
  switch (kind) {
    case ValueKind::Text: return out.AppendText(TextOf(v));
    case ValueKind::Integer:
    case ValueKind::BigInt:
      if (t == SQLITE_INTEGER) return out.AppendInt64(sqlite3_value_int64(v));
      if (t == SQLITE_FLOAT) return out.AppendDouble(sqlite3_value_double(v));
      break;
    case ValueKind::SmallInt:
      if (t == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (i >= INT16_MIN && i <= INT16_MAX) return out.AppendInteger(static_cast<int16_t>(i));
        return out.AppendInt64(i);
      }
      if (t == SQLITE_FLOAT) return out.AppendDouble(sqlite3_value_double(v));
      break;
    case ValueKind::Double:
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return out.AppendDouble(sqlite3_value_double(v));
      break;
    case ValueKind::Date:
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return out.AppendDate(Date{sqlite3_value_double(v)});
      if (auto d = StoredDate(TextOf(v))) return out.AppendDate(*d);
      return out.AppendText(TextOf(v));
    case ValueKind::ByValue:
      if (t == SQLITE_INTEGER) return out.AppendInt64(sqlite3_value_int64(v));
      if (t == SQLITE_FLOAT) return out.AppendDouble(sqlite3_value_double(v));
      return out.AppendText(TextOf(v));
    default: break;
  }
  out.Append(ColumnValue(st, c, kind));
}

}  // namespace

void AppendBulkRow(sqlite3_stmt* st, const std::vector<ValueKind>& kinds, BulkResult& out) {
  const int n = static_cast<int>(kinds.size());
  for (int c = 0; c < n; ++c) AppendCell(st, c, kinds[c], out.columns[c]);
  ++out.rows;
}

void AppendCellRow(sqlite3_stmt* st, const std::vector<ValueKind>& kinds, CellRows& out) {
  const int n = static_cast<int>(kinds.size());
  for (int c = 0; c < n; ++c) AppendCell(st, c, kinds[c], out);
}

void FinishBulk(BulkResult& out, const std::vector<ValueKind>& kinds) {
  for (size_t c = 0; c < kinds.size(); ++c)
    if (kinds[c] == ValueKind::ByValue) TypeColumn(out.columns[c]);
}

void FinishCells(CellRows& out, std::vector<ColumnInfo>& columns, const std::vector<ValueKind>& kinds) {
  for (size_t col = 0; col < kinds.size(); ++col) {
    if (kinds[col] != ValueKind::ByValue) continue;
    ValueTyping typing;
    const size_t rows = out.rows();
    for (size_t r = 0; r < rows; ++r) {
      const CellRows::Cell& c = out.at(r, col);
      if (c.kind == CellRows::Kind::Null) continue;
      if (c.kind == CellRows::Kind::Text) {
        const std::string_view s = out.TextView(c);
        typing.See(&s, false);
      } else {
        typing.See(nullptr, c.kind == CellRows::Kind::Long);
      }
    }
    const ValueTyping::As as = typing.Apply(columns[col]);
    if (as == ValueTyping::As::Keep) continue;
    for (size_t r = 0; r < rows; ++r) {
      CellRows::Cell& c = out.at(r, col);
      if (c.kind == CellRows::Kind::Null) continue;
      if (as == ValueTyping::As::Double) {
        c.d = CellRows::Number(c);
        c.kind = CellRows::Kind::Double;
      } else if (as == ValueTyping::As::Date) {
        c.d = CanonicalDateOf(out.TextView(c)).serial;
        c.kind = CellRows::Kind::Date;
        c.length = 0;
      } else if (c.kind != CellRows::Kind::Text) {
        out.Replace(r, col, Variant(out.Value(r, col).ToString()));
      }
    }
  }
}

}  // namespace erp::data
