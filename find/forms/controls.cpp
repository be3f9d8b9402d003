// The control models of the dialog forms (controls.h).
#include "forms/controls.h"

#include "erp/vb.h"

namespace erp::quiran {

void ComboList::SetText(std::string t) {
  // The text stays even when no entry equals it: with entries "Like" and "=", setting "=" gives
  // index 1, while "x" gives index -1 and text "x".
  text = std::move(t);
  index = -1;
  for (int i = 0; i < count(); ++i)
    if (items[i] == text) {
      index = i;
      break;
    }
}

void ComboList::Choose(int i) {
  // A position outside the list clears the choice but leaves the text.
  if (i < 0 || i >= count()) {
    index = -1;
    return;
  }
  index = i;
  text = items[i];
}

void ComboList::ShowFirst() {
  if (!items.empty()) Choose(0);
}

std::string ValueBox::Text() const {
  // This must stay the same date as the condition panel's kEmptyDate, by which Counts skips an
  // unfilled date line.
  if (input_kind == 2 && (value.IsEmpty() || value.IsNull() || vb::Trim(value.ToString()).empty()))
    return "1900/01/01";
  if (value.IsEmpty() || value.IsNull()) return "";
  if (value.IsDate()) return vb::FormatDate(value.ToDate());
  return value.ToString();
}

bool ResultGrid::PickRow(std::shared_ptr<Collection>& result) const {
  const bool cell = row >= 0 && row < rows() && col >= 0 && col < cols() && !vb::Trim(Text(row, col)).empty();
  // With data rows present, a blank current cell still picks its row.
  if (!cell && rows() <= 1) return false;
  if (!result) result = Collection::New();
  for (int32_t c = 0; c < cols(); ++c) result->Add(Variant(Text(row, c)));
  return true;
}

void ResultGrid::PickNone(std::shared_ptr<Collection>& result) const {
  // The result grows by as many items as PickRow would add, so three columns give three empty
  // texts.
  if (!result) result = Collection::New();
  for (int32_t c = 0; c < cols(); ++c) result->Add(Variant(""));
}

void ResultGrid::SelectColumn(int32_t c) {
  col = c;
  row = 1;
  row_sel = rows() - 1;
}

void ResultGrid::SetColWidth(int32_t c, int32_t twips) {
  // Until Bind sizes the widths to the field count there are two, and a width for a column beyond
  // them is dropped.
  if (c >= 0 && c < static_cast<int32_t>(col_widths.size())) col_widths[c] = twips;
}

void ResultGrid::Bind(data::Recordset& rs) {
  const int32_t fields = rs.FieldCount();
  // All records are read before the grid is touched, so a read that throws leaves the old cells in
  // place.
  std::vector<std::vector<std::string>> rows;
  if (!rs.EOF() || !rs.BOF()) rs.MoveFirst();
  for (; !rs.EOF(); rs.MoveNext()) {
    std::vector<std::string> row;
    row.reserve(fields);
    for (int32_t c = 0; c < fields; ++c) {
      const Variant& v = rs.Field(c).Value();
      row.push_back(v.IsNull() || v.IsEmpty() ? std::string() : v.ToString());
    }
    rows.push_back(std::move(row));
  }
  // Shrinking to nothing first keeps cells of the previous result from carrying over.
  cells->Resize(0, 0);
  cells->Resize(static_cast<int32_t>(rows.size()) + 1, fields);
  for (int32_t c = 0; c < fields; ++c) cells->set_text(0, c, rs.Field(c).Name());
  for (size_t r = 0; r < rows.size(); ++r)
    for (int32_t c = 0; c < fields; ++c) cells->set_text(static_cast<int32_t>(r) + 1, c, std::move(rows[r][c]));
  col_widths.resize(fields, 0);
  // Without records only the heading row exists, so the current row is 0.
  row = row_sel = rows.empty() ? 0 : 1;
  col = 0;
}

}  // namespace erp::quiran
