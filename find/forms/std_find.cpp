// The find form (std_find.h).
#include "forms/std_find.h"

#include "erp/data/client_text.h"
#include "erp/data/recordset.h"
#include "erp/vb.h"
#include "forms/lookup.h"
#include "forms/messages.h"

namespace erp::quiran {

// Carries a search from the entered conditions to the picked row. The panel's expression, the
// parent expression and the order are joined into one statement, which Find runs through `system`
// and binds to the grid. Refusals, query errors and empty results end in the status text with the
// dialog still open. Choosing an order or a sort column runs Find again; a pick or an exit hands
// over `result`.
void StdFind::Load() {
  sort_column = 1;
  InitObjects();
  result = Collection::New();
  title = CatalogText("cmdFindCaption");
  labels[0] = labels[3] = CatalogText("NameField");
  labels[1] = labels[4] = CatalogText("NameOperator");
  labels[2] = labels[5] = CatalogText("NameValue");
  tip = CatalogText("FindPrompt");
  labels[6] = CatalogText("OrderBy");
  buttons[0] = " " + CatalogText("cmdFindCaption") + " ";
  buttons[1] = " " + CatalogText("cmdExitCaption") + " ";
  back_color = system->Get("BackColor").ToLong();
  panel.Start(language, database_kind, connect_string, errmsg);
}

void StdFind::InitFindLine(int16_t lines) {
  if (lines != 1) return;
  panel.HideLine2();
  line2_labels_visible = false;
  tip_top = 750;
  grid.top = 1560;
}

void StdFind::AddField(const std::string& display, const std::string& column, const std::string& type_word,
                       const std::string& direction) {
  // The panel and both order lists grow together, because OrderByExpr uses one index for the
  // column and its direction. Adding to one alone would pair a column with another field's
  // direction.
  panel.AddField(display, column, type_word);
  order_direction.Add(direction);
  order.Add(display);
}

std::string StdFind::OrderByExpr(int position) const {
  // Position 0 with column PARTNO and direction Desc gives "Order By PARTNO Desc". A negative
  // position means no entry is chosen, and sort_column 2 then gives "Order By 2", the second
  // column of the select list.
  if (position >= 0) return "  Order By  " + panel.field_name.At(position) + " " + order_direction.At(position);
  return "  Order By  " + std::to_string(sort_column);
}

Built StdFind::FullFindSQL() const {
  Built w = panel.WhereExpr();
  if (!w.ok()) return w;
  const std::string o = OrderByExpr(order.index);
  const std::string& p = parent_find_expr;
  // With parent P and conditions W the statement gets "Where P And W", without a parent "Where W".
  // The line below covers empty conditions: "Where P", or no Where at all.
  if (!w.text.empty()) return {short_find_sql + " Where " + (p.empty() ? "" : p + " And ") + w.text + o, {}};
  return {short_find_sql + (p.empty() ? "" : " Where " + p) + o, {}};
}

void StdFind::Find() {
  // The client's parent expression joins the user's conditions as one
  // search condition; anything more is refused before a query runs.
  try {
    data::CheckSearchCondition(parent_find_expr);
  } catch (const RuntimeError& e) {
    status = ConditionRefusal(errmsg, e.description());
    return;
  }
  Built sql = FullFindSQL();
  if (!sql.ok()) {
    status = sql.error;
    return;
  }
  if (vb::Trim(sql.text).empty()) return;
  Variant got = system->Call("ReadSet3", {Variant(sql.text)});
  // The outcome of ReadSet3 is read from the object's error number, before the returned value is
  // used as a recordset.
  if (system->Get("ErrNumber").ToDouble() != 0) {
    status = system->Get("ErrDescription").ToString();
    return;
  }
  auto rs = std::dynamic_pointer_cast<data::Recordset>(got.ToObject());
  if (!rs) Raise(kErrObjectRequired);
  // Standing at both ends at once means no rows. The grid is not touched, so rows of an earlier
  // search stay in it.
  if (rs->EOF() && rs->BOF()) {
    status = CatalogText("Msg10000003");
    rs->Close();
    return;
  }
  // The numeric test below looks at the current row, so the values of the last row decide the
  // column widths.
  rs->MoveLast();
  std::vector<int32_t> widths;
  for (int32_t i = 0; i < rs->FieldCount(); ++i) {
    data::Field& f = rs->Field(i);
    const bool number = vb::IsNumeric(f.Value());
    // Text of defined size 20 gets 20 * 110 = 2200, text over 30 gets 4500, and a numeric value
    // gets 1800 whatever its size.
    widths.push_back(f.DefinedSize() <= 30 && !number ? f.DefinedSize() * 110 : number ? 1800 : 4500);
  }
  grid.Bind(*rs);
  grid.col_widths = widths;
  // Takes both the recordset and the filled cells, so it stands after Bind and before Close.
  system->Call("FixHFGridNum", {Variant(rs), Variant(ObjectPtr(grid.cells))});
  status.clear();
  rs->Close();
}

void StdFind::OnToolbar(int button) {
  Handle([&] {
    if (button == 1) Find();
    else EndWithoutPick();
  });
}

void StdFind::OnOrderClick() { Handle([&] { Find(); }); }

void StdFind::OnGridSelChange() {
  Handle([&] {
    if (grid.row_sel != grid.row && grid.row_sel > 2) {
      // Grid columns count from 0 and SQL's from 1. The number takes effect only while no entry of
      // the order list is chosen.
      sort_column = grid.col + 1;
      Find();
    }
  });
}

void StdFind::OnGridDblClick() {
  Handle([&] {
    if (grid.PickRow(result)) Unload();
  });
}

void StdFind::OnKeyUp(int key_code) {
  Handle([&] {
    if (key_code == 27) EndWithoutPick();
  });
}

void StdFind::OnFieldClick(int line) { Handle([&] { panel.FieldHandling(line); }); }

void StdFind::OnField1GotFocus() {
  Handle([&] {
    panel.FieldHandling(0);
    panel.FieldHandling(1);
  });
}

void StdFind::OnFieldLostFocus(int line) { Handle([&] { panel.FieldLostFocus(line); }); }

void StdFind::OnValueButton(int line) {
  Handle([&] {
    if (!panel.value[line].lookup_button) return;
    // Only the first line passes a parent expression; the second passes an empty one, which Lookup
    // leaves out.
    Lookup(*this, panel, line, line == 0 ? parent_find_expr_l2 : std::string());
  });
}

}  // namespace erp::quiran
