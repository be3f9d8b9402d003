// The controls of the dialog forms as plain models: a combo box, the value
// box of a condition line, and the result grid. They hold what a window
// shows and what the user chose; the forms' rules work on them alone, so
// they run and are tested without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/collection.h"
#include "erp/data/recordset.h"
#include "erp/grid.h"
#include "erp/variant.h"

namespace erp::quiran {

// A combo box: entries in the order added, the current text, and the
// position chosen (-1 when the text is no entry). Setting the text chooses
// the first entry equal to it, as an editable combo box does.
struct ComboList {
  std::vector<std::string> items;
  std::string text;
  int index = -1;
  bool enabled = true;
  bool visible = true;

  void Add(std::string item) { items.push_back(std::move(item)); }
  int count() const { return static_cast<int>(items.size()); }
  // The entry at a position, or "" outside the list.
  std::string At(int i) const { return i >= 0 && i < count() ? items[i] : std::string(); }
  void SetText(std::string t);
  void Choose(int i);     // position i becomes chosen and current
  void ShowFirst();       // the first entry, when there is one, as current text (and chosen)
};

// The value box of a condition line: a value, an input kind (0 text, 2
// date, 4 number), a lookup button that may be shown, and the enabled and
// visible flags of the form.
struct ValueBox {
  Variant value;
  int16_t input_kind = 0;
  bool lookup_button = false;
  bool enabled = true;
  bool visible = true;

  // The value as text; a date box that holds no date reads "1900/01/01".
  std::string Text() const;
};

// The result grid: the cells (row 0 the heading row), the current cell and
// the end of the selection, the selection mode and each column's width in
// twips. As designed it has one heading row and one empty data row of two
// columns.
struct ResultGrid {
  std::shared_ptr<ui::MemoryGrid> cells = std::make_shared<ui::MemoryGrid>(2, 2);
  int32_t row = 1, col = 0, row_sel = 1;
  int32_t selection_mode = 0;
  std::vector<int32_t> col_widths = std::vector<int32_t>(2, 0);
  int32_t top = 0;

  int32_t rows() const { return cells->rows(); }
  int32_t cols() const { return cells->cols(); }
  std::string Text(int32_t r, int32_t c) const { return cells->text(r, c); }
  void SetColWidth(int32_t c, int32_t twips);
  // Shows the rows of an open recordset: a heading row of field names, then
  // one row per record, each value as text; the current cell goes to row 1.
  void Bind(data::Recordset& rs);
  // A pick of the current row: its cells appended to `result` (made when
  // missing). Nothing is picked, and false returned, where the current
  // place is no cell with text and the grid has no data rows.
  bool PickRow(std::shared_ptr<Collection>& result) const;
  // The pick of no row: an empty text per column.
  void PickNone(std::shared_ptr<Collection>& result) const;
  // A click on column `c`'s heading: the whole column selected, the
  // current row the first data row and the selection down to the last.
  void SelectColumn(int32_t c);
};

}  // namespace erp::quiran
