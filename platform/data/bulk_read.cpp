// The typed read path (erp/data/bulk_read.h): the cells of a column, and
// the run of a query whose backend fills them straight from its rows.
#include "erp/data/bulk_read.h"

#include <utility>

#include "bulk_sink.h"
#include "cell_value.h"
#include "erp/data/connection.h"
#include "erp/error.h"
#include "erp/vb.h"

namespace erp::data {
namespace {

thread_local BulkResult* t_sink = nullptr;

// The request of one ReadColumns, withdrawn however the run ends.
struct SinkScope {
  explicit SinkScope(BulkResult& r) : previous(t_sink) { t_sink = &r; }
  ~SinkScope() { t_sink = previous; }
  BulkResult* previous;
};

}  // namespace

BulkResult* TakeBulkSink() { return std::exchange(t_sink, nullptr); }

void StartBulk(BulkResult& sink, const std::vector<ColumnInfo>& columns) {
  sink.columns.clear();
  sink.rows = 0;
  sink.columns.reserve(columns.size());
  for (const ColumnInfo& c : columns) sink.columns.emplace_back(c);
}

double BulkColumn::Number(size_t row) const {
  const Num n = nums_[row];
  switch (kinds_[row]) {
    case Kind::Boolean: return n.i ? -1 : 0;
    case Kind::Integer:
    case Kind::Long: return static_cast<double>(n.i);
    case Kind::Single:
    case Kind::Double:
    case Kind::Date: return n.d;
    case Kind::Currency: return Currency{n.i}.ToDouble();
    case Kind::Null:
    case Kind::Text: break;
  }
  return Value(row).ToDouble();
}

std::string BulkColumn::Text(size_t row) const {
  if (kinds_[row] == Kind::Text) return std::string(TextView(row));
  return Value(row).ToString();
}

Variant BulkColumn::Value(size_t row) const {
  return CellVariant(kinds_[row], nums_[row], [&] { return TextView(row); });
}

void BulkColumn::Append(const Variant& v) {
  struct V {
    BulkColumn& c;
    void operator()(std::monostate) const { c.AppendNull(); }  // a result holds no Empty
    void operator()(NullValue) const { c.AppendNull(); }
    void operator()(MissingValue) const { Raise(kErrTypeMismatch); }
    void operator()(bool b) const { c.AppendBool(b); }
    void operator()(int16_t i) const { c.AppendInteger(i); }
    void operator()(int32_t i) const { c.AppendLong(i); }
    void operator()(float f) const { c.AppendSingle(f); }
    void operator()(double d) const { c.AppendDouble(d); }
    void operator()(Currency x) const { c.AppendCurrency(x); }
    void operator()(Date d) const { c.AppendDate(d); }
    void operator()(const std::string& s) const { c.AppendText(s); }
    void operator()(const ObjectPtr&) const { Raise(kErrTypeMismatch); }
  };
  std::visit(V{*this}, v.raw());
}

const BulkColumn& BulkResult::operator[](size_t index) const {
  if (index >= columns.size()) Raise(kAdoNotFound);
  return columns[index];
}

const BulkColumn& BulkResult::operator[](std::string_view name) const {
  for (const BulkColumn& c : columns)
    if (vb::IEquals(c.name(), name)) return c;
  Raise(kAdoNotFound);
}

BulkResult ReadColumns(Connection& cn, std::string_view sql, bool query_only) {
  BulkResult out;
  ResultSet r;
  bool filled;
  {
    SinkScope scope(out);
    r = query_only ? cn.RunQuery(sql) : cn.Run(sql);
    filled = t_sink != &out;  // the backend took the request
  }
  if (!r.returns_rows()) return BulkResult{};
  if (filled && out.columns.size() == r.columns.size()) {
    // Filled by the backend; the columns as it typed them at the end.
    for (size_t c = 0; c < r.columns.size(); ++c) out.columns[c].SetInfo(std::move(r.columns[c]));
    return out;
  }
  // The backend returned rows: their cells into columns.
  StartBulk(out, r.columns);
  for (const auto& row : r.rows)
    for (size_t c = 0; c < row.size(); ++c) out.columns[c].Append(row[c]);
  out.rows = r.rows.size();
  return out;
}

}  // namespace erp::data
