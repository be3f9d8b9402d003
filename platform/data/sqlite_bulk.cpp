// SQLite cells into the columns of a bulk result: the common cases (texts,
// whole numbers, reals) straight from sqlite3_column_*, every other case by
// ColumnValue, so that each cell reads back as the Variant a Recordset holds.
#include "sqlite_bulk.h"

namespace erp::data {
namespace {

std::string_view TextAt(sqlite3_stmt* st, int c) {
  const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st, c))) : std::string_view();
}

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

void AppendBulkRow(sqlite3_stmt* st, const std::vector<ValueKind>& kinds, BulkResult& out) {
  const int n = static_cast<int>(kinds.size());
  for (int c = 0; c < n; ++c) {
    BulkColumn& col = out.columns[c];
    const int t = sqlite3_column_type(st, c);
    if (t == SQLITE_NULL) {
      col.AppendNull();
      continue;
    }
    switch (kinds[c]) {
      case ValueKind::Text: col.AppendText(TextAt(st, c)); continue;
      case ValueKind::Integer:
      case ValueKind::BigInt:
        if (t == SQLITE_INTEGER) {
          col.AppendInt64(sqlite3_column_int64(st, c));
          continue;
        }
        if (t == SQLITE_FLOAT) {
          col.AppendDouble(sqlite3_column_double(st, c));
          continue;
        }
        break;
      case ValueKind::Double:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
          col.AppendDouble(sqlite3_column_double(st, c));
          continue;
        }
        break;
      case ValueKind::ByValue:
        if (t == SQLITE_INTEGER) col.AppendInt64(sqlite3_column_int64(st, c));
        else if (t == SQLITE_FLOAT) col.AppendDouble(sqlite3_column_double(st, c));
        else col.AppendText(TextAt(st, c));
        continue;
      default: break;
    }
    col.Append(ColumnValue(st, c, kinds[c]));
  }
  ++out.rows;
}

void FinishBulk(BulkResult& out, const std::vector<ValueKind>& kinds) {
  for (size_t c = 0; c < kinds.size(); ++c)
    if (kinds[c] == ValueKind::ByValue) TypeColumn(out.columns[c]);
}

}  // namespace erp::data
