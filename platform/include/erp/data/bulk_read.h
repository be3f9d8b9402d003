// The typed read path: a query run on a connection whose result comes back
// column by column, each column a run of typed cells (numbers, texts and a
// null mask) filled straight from the engine's rows, with no Variant built
// and moved per cell. For code that reads a bulk input once and keeps only
// what it computes from it (the planning run, the close, the reports); a
// client still gets a Recordset. The statement is translated, guarded,
// traced (as the caller wrote it) and fails exactly as Recordset.Open runs
// it; a cell read back as a Variant is the value Field.Value would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "erp/data/backend.h"
#include "erp/variant.h"

namespace erp::data {

class Connection;

// One column of a bulk result.
class BulkColumn {
 public:
  // What a cell holds: the kinds of Variant a result cell can have.
  enum class Kind : uint8_t { Null, Boolean, Integer, Long, Single, Double, Currency, Date, Text };

  explicit BulkColumn(ColumnInfo info) : info_(std::move(info)) {}

  const ColumnInfo& info() const { return info_; }
  const std::string& name() const { return info_.name; }
  size_t size() const { return kinds_.size(); }

  Kind kind(size_t row) const { return kinds_[row]; }
  bool IsNull(size_t row) const { return kinds_[row] == Kind::Null; }
  // CDbl of the cell: raises 94 on Null, 13 on a text that is no number.
  double Number(size_t row) const;
  // The cell's text when it holds one (else empty), without a copy.
  std::string_view TextView(size_t row) const {
    return std::string_view(chars_).substr(offsets_[row], offsets_[row + 1] - offsets_[row]);
  }
  // CStr of the cell: raises 94 on Null.
  std::string Text(size_t row) const;
  // The cell as Field.Value gives it on that row.
  Variant Value(size_t row) const;

  // The filling, for the backends: one call per row, in row order.
  void AppendNull() { Push(Kind::Null, Num{.i = 0}); }
  void AppendBool(bool b) { Push(Kind::Boolean, Num{.i = b}); }
  void AppendInteger(int16_t v) { Push(Kind::Integer, Num{.i = v}); }
  void AppendLong(int32_t v) { Push(Kind::Long, Num{.i = v}); }
  // A Long when it fits, else a Double, as Variant(int64_t) holds it.
  void AppendInt64(int64_t v) {
    if (v >= INT32_MIN && v <= INT32_MAX) AppendLong(static_cast<int32_t>(v));
    else AppendDouble(static_cast<double>(v));
  }
  void AppendSingle(float v) { Push(Kind::Single, Num{.d = v}); }
  void AppendDouble(double v) { Push(Kind::Double, Num{.d = v}); }
  void AppendCurrency(Currency c) { Push(Kind::Currency, Num{.i = c.scaled}); }
  void AppendDate(Date d) { Push(Kind::Date, Num{.d = d.serial}); }
  void AppendText(std::string_view s) {
    chars_.append(s);
    kinds_.push_back(Kind::Text);
    nums_.push_back(Num{.i = 0});
    offsets_.push_back(chars_.size());
  }
  // Any other value, by its kind (an object is refused with 13).
  void Append(const Variant& v);
  void SetInfo(ColumnInfo info) { info_ = std::move(info); }

 private:
  union Num {
    int64_t i;
    double d;
  };
  void Push(Kind kind, Num n) {
    kinds_.push_back(kind);
    nums_.push_back(n);
    offsets_.push_back(chars_.size());
  }

  ColumnInfo info_;
  std::vector<Kind> kinds_;         // per row; Null is the null mask
  std::vector<Num> nums_;           // per row: the number of a number, date or currency cell
  std::string chars_;               // the texts of all text cells, one after the other
  std::vector<size_t> offsets_{0};  // per row, and one more: where each row's text starts in chars_
};

// A whole query result, by columns.
struct BulkResult {
  std::vector<BulkColumn> columns;
  size_t rows = 0;

  // By position; by name, ignoring case (the first of equal names). Both
  // raise 3265 when there is none.
  const BulkColumn& operator[](size_t index) const;
  const BulkColumn& operator[](std::string_view name) const;
};

// Runs the query on the open connection as Recordset.Open runs it (with
// adCmdQueryOnly when query_only), and returns its result by columns.
// Raises 3709 when the connection is closed; a statement that returns no
// rows gives a result without columns, as it leaves a Recordset closed.
BulkResult ReadColumns(Connection& cn, std::string_view sql, bool query_only = false);

}  // namespace erp::data
