// The rows of a recordset and a cursor over them. The rows (RowStore) are
// shared by a recordset and its clones; each has its own CursorState with
// its order and position. Rows are never removed while shared, only marked
// deleted, so positions stay valid in every clone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  std::vector<std::vector<Variant>> rows;
  std::vector<char> deleted;
  size_t live = 0;

  // The position of a column by name, the first of equal names; -1 if none.
  int Find(std::string_view name);

 private:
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

  size_t size() const { return identity ? store->rows.size() : order.size(); }
  uint32_t RowAt(size_t p) const { return identity ? static_cast<uint32_t>(p) : order[p]; }
  bool LiveAt(ptrdiff_t p) const { return !store->deleted[RowAt(static_cast<size_t>(p))]; }
  // Rows added through another clone join the end of this order.
  void Sync() {
    if (synced != store->rows.size()) SyncAdded();
  }
  // The current row; raises 3021 at BOF/EOF or on a deleted row. Inline:
  // every Field.Value and every Field.Value = x goes through here.
  std::vector<Variant>& Current() {
    Sync();
    if (pos < 0 || static_cast<size_t>(pos) >= size() || !LiveAt(pos)) NoCurrentRow();
    return store->rows[RowAt(static_cast<size_t>(pos))];
  }

 private:
  void SyncAdded();
  [[noreturn]] static void NoCurrentRow();
};

struct CursorSlot {
  std::shared_ptr<CursorState> state;
};

}  // namespace erp::data
