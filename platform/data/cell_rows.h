// A result's rows in compact typed cells, for a read-only recordset: each
// cell a kind and a number or a span of one shared text buffer, row after
// row, so that a result costs a few growing buffers instead of a vector of
// Variants per row. The recordset makes a cell's Variant only when a Field's
// Value asks for it. A recordset that may take edits keeps rows of Variants.
//
// The hand-over works as the bulk sink does (bulk_sink.h): the recordset
// asks on its thread before it runs its statement, and the backend that
// converts the statement's rows takes the request (once) and hands back the
// cells in ResultSet::cells instead of rows.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cell_value.h"
#include "erp/data/backend.h"

namespace erp::data {

class CellRows {
 public:
  // The kinds of Variant a result cell can have.
  using Kind = BulkColumn::Kind;

  struct Cell {
    Kind kind;
    uint32_t length;  // of a text
    union {
      int64_t i;
      double d;
      const char* text;  // in the text blocks, which never move
    };
  };

  // Cells and texts live in blocks that are never moved or grown: filling
  // copies nothing twice, and each block is small enough for the allocator
  // to hand back the memory the last result gave up. The blocks of rows
  // hold 1, 2, 4, ... rows up to a most, and that many from then on, so
  // that a result of one row takes little more than its cells.
  explicit CellRows(size_t width);

  // Where a row is: its block and its place in the block.
  struct Place {
    size_t block, row;
  };
  Place PlaceOf(size_t row) const {
    const size_t s = row + 1;
    if (s >= most_) return {top_ + (s >> shift_) - 1, s & (most_ - 1)};
    const unsigned b = static_cast<unsigned>(std::bit_width(s)) - 1;
    return {b, s - (size_t{1} << b)};
  }
  // Rows in the block of that number.
  size_t BlockRows(size_t block) const { return block < top_ ? size_t{1} << block : most_; }

  size_t width() const { return width_; }
  size_t rows() const { return rows_; }
  const Cell& at(size_t row, size_t col) const {
    const Place p = PlaceOf(row);
    return blocks_[p.block][p.row * width_ + col];
  }
  Cell& at(size_t row, size_t col) {
    const Place p = PlaceOf(row);
    return blocks_[p.block][p.row * width_ + col];
  }
  static std::string_view TextView(const Cell& c) { return std::string_view(c.text, c.length); }
  // The cell as Field.Value gives it.
  Variant Value(size_t row, size_t col) const;
  // CDbl of a cell that holds a number or a date.
  static double Number(const Cell& c);

  // The filling, for the backends: a row's cells in column order, row after row.
  void AppendNull() { Next(Kind::Null).i = 0; }
  void AppendBool(bool b) { Next(Kind::Boolean).i = b; }
  void AppendInteger(int16_t v) { Next(Kind::Integer).i = v; }
  void AppendLong(int32_t v) { Next(Kind::Long).i = v; }
  // A Long when it fits, else a Double, as Variant(int64_t) holds it.
  void AppendInt64(int64_t v) {
    if (v >= INT32_MIN && v <= INT32_MAX) AppendLong(static_cast<int32_t>(v));
    else AppendDouble(static_cast<double>(v));
  }
  void AppendSingle(float v) { Next(Kind::Single).d = v; }
  void AppendDouble(double v) { Next(Kind::Double).d = v; }
  void AppendCurrency(Currency c) { Next(Kind::Currency).i = c.scaled; }
  void AppendDate(Date d) { Next(Kind::Date).d = d.serial; }
  void AppendText(std::string_view s) { SetText(Next(Kind::Text), s); }
  // Any other value, by its kind (an object is refused with 13).
  void Append(const Variant& v) { Set(Next(Kind::Null), v); }
  // Puts a value in place of a cell (the typing of expression columns).
  void Replace(size_t row, size_t col, const Variant& v) { Set(at(row, col), v); }

 private:
  Cell& Next(Kind kind) {
    if (fill_ == block_cells_) NewBlock();
    Cell& c = blocks_.back()[fill_++];
    if (++col_ == width_) {
      col_ = 0;
      ++rows_;
    }
    c.kind = kind;
    c.length = 0;
    return c;
  }
  void NewBlock();
  void SetText(Cell& c, std::string_view s);
  void Set(Cell& c, const Variant& v);

  size_t width_;
  unsigned shift_;     // of the most rows a block holds
  size_t most_;        // that most, a power of two
  size_t top_;         // the number of the first block that holds the most
  size_t block_cells_ = 0;  // cells of the last block
  size_t fill_ = 0;         // cells used in the last block
  size_t col_ = 0;          // of the cell appended next
  size_t rows_ = 0;
  std::vector<std::unique_ptr<Cell[]>> blocks_;
  std::vector<std::unique_ptr<char[]>> texts_;
  char* text_at_ = nullptr;  // free room in the last text block
  size_t text_left_ = 0;
};

// Inline: every first read of a cell comes here.
inline Variant CellRows::Value(size_t row, size_t col) const {
  const Cell& c = at(row, col);
  return CellVariant(c.kind, c, [&] { return TextView(c); });
}

// Asks, for the statement the calling thread runs next, for its rows as
// cells; withdrawn when the scope ends, taken or not.
class CellsRequest {
 public:
  CellsRequest();
  ~CellsRequest();
  CellsRequest(const CellsRequest&) = delete;
  CellsRequest& operator=(const CellsRequest&) = delete;

 private:
  bool previous_;
};

// For a backend: true when a caller asked for cells (the request is gone then).
bool TakeCellsRequest();

}  // namespace erp::data
