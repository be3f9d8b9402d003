// The find form: one or two condition lines, an order list, the query built
// from the client's base statement, its parent expression, the lines and
// the order, run through the form's CSystem.ReadSet3, and the result grid
// from which a double click picks a row.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "erp/collection.h"
#include "forms/condition_panel.h"
#include "forms/controls.h"
#include "forms/pick_form.h"

namespace erp::quiran {

class StdFind : public PickForm {
 public:
  // The grid as designed shows its heading row only, so that a double
  // click before any search has no row to pick.
  StdFind() {
    grid.cells->Resize(1, 2);
    grid.row = grid.row_sel = 0;
  }

  std::string short_find_sql, union_short_find_sql;
  std::string parent_find_expr, parent_find_expr_l2, union_parent_find_expr;

  ConditionPanel panel;
  ComboList order, order_direction;  // cboOrder, cboOrderDirection
  int sort_column = 1;
  std::string status;          // panel 1 of the status bar
  std::string labels[7];       // Label1 .. Label7
  std::string tip;             // lblTip
  std::string buttons[2];      // toolbar button captions
  int32_t tip_top = 3015;
  bool line2_labels_visible = true;  // Label4 .. Label6

  // Load: sort column 1, InitObjects, captions, back colour, operators, the
  // first field chosen in both lines and the field handling of both.
  void Load();
  void InitFindLine(int16_t lines);
  void AddField(const std::string& display, const std::string& column, const std::string& type_word,
                const std::string& direction);

  // The query, or the input error that stops it.
  Built FullFindSQL() const;
  std::string OrderByExpr(int position) const;
  // Runs the query and shows its rows (or the reason it shows none).
  void Find();

  // Events of the form, each under the handler trap.
  void OnToolbar(int button);
  void OnOrderClick();
  void OnGridSelChange();
  void OnGridDblClick();
  void OnKeyUp(int key_code);
  void OnFieldClick(int line);
  void OnField1GotFocus();
  void OnFieldLostFocus(int line);
  void OnValueButton(int line);
};

}  // namespace erp::quiran
