// The rows of a recordset and a cursor over them. The rows (RowStore) are
// shared by a recordset and its clones; each has its own CursorState with
// its order and position. Rows are never removed while shared, only marked
// deleted, so positions stay valid in every clone. A read-only result keeps
// its rows as compact cells (cell_rows.h) and makes a Variant of a cell
// only when a Field reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cell_rows.h"
#include "erp/data/backend.h"

namespace erp::data {

struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const;
};
struct NoCaseEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

struct RowStore {
  std::vector<ColumnInfo> columns;
  // The rows as Variants: the form of every store that may take edits.
  std::vector<std::vector<Variant>> rows;
  // A read-only result's rows as compact cells instead, each cell's Variant
  // made in `values` the first time a Field asks for it (Empty until then:
  // no result cell is Empty), in blocks of the cells' block of rows, made
  // when a row of theirs is first read. A Value read stays where it is
  // until the store goes, as a cell of `rows` does.
  std::shared_ptr<CellRows> cells;
  size_t cell_rows = 0;
  std::vector<std::unique_ptr<Variant[]>> values;
  std::vector<char> deleted;
  size_t live = 0;

  size_t count() const { return cells ? cell_rows : rows.size(); }
  const Variant& At(size_t row, int col) {
    if (!cells) return rows[row][col];
    const CellRows::Place p = cells->PlaceOf(row);
    auto& block = values[p.block];
    if (!block) block = std::make_unique<Variant[]>(cells->BlockRows(p.block) * columns.size());
    Variant& v = block[p.row * columns.size() + static_cast<size_t>(col)];
    if (v.IsEmpty()) Decode(v, row, col);
    return v;
  }
  // Turns the cells into rows of Variants, for a clone that takes edits.
  void ToRows();
  // The position of a column by name, the first of equal names; -1 if none.
  int Find(std::string_view name);

 private:
  void Decode(Variant& v, size_t row, int col);
  std::unordered_map<std::string_view, int, NoCaseHash, NoCaseEq> index_;
};

struct CursorState {
  bool open = false;
  std::shared_ptr<RowStore> store;
  std::vector<ColumnInfo> appended;   // Fields.Append before Open
  bool identity = true;               // the rows' own order, without an order vector
  std::vector<uint32_t> order;        // the sorted order when not identity
  size_t synced = 0;                  // rows of the store that the order knows
  ptrdiff_t pos = -1;                 // -1: BOF; size(): EOF
  std::string sort;
  bool editable = false;
  bool count_unknown = false;

  size_t size() const { return identity ? store->count() : order.size(); }
  uint32_t RowAt(size_t p) const { return identity ? static_cast<uint32_t>(p) : order[p]; }
  bool LiveAt(ptrdiff_t p) const { return !store->deleted[RowAt(static_cast<size_t>(p))]; }
  // Rows added through another clone join the end of this order.
  void Sync() {
    if (synced != store->count()) SyncAdded();
  }
  // The store's row under the cursor; raises 3021 at BOF/EOF or on a
  // deleted row. Inline: every Field.Value and every Field.Value = x goes
  // through here.
  size_t CurrentRow() {
    Sync();
    if (pos < 0 || static_cast<size_t>(pos) >= size() || !LiveAt(pos)) NoCurrentRow();
    return RowAt(static_cast<size_t>(pos));
  }
  const Variant& Value(int col) { return store->At(CurrentRow(), col); }

 private:
  void SyncAdded();
  [[noreturn]] static void NoCurrentRow();
};

struct CursorSlot {
  std::shared_ptr<CursorState> state;
};

}  // namespace erp::data
