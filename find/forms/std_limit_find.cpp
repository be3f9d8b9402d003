// The limited-choice form (std_limit_find.h).
#include "forms/std_limit_find.h"

#include "erp/vb.h"

namespace erp::quiran {

void StdLimitFind::Load() {
  database_kind.clear();
  connect_string.clear();
  result = Collection::New();
  unloaded = false;
  InitObjects();
  tip = CatalogText("FindPrompt");
  title = CatalogText("cmdFindCaption");
  back_color = system->Get("BackColor").ToLong();
}

void StdLimitFind::Unload() {
  if (!result) result = Collection::New();
  unloaded = true;
  shown = false;
  if (on_complete) on_complete(result);
}

void StdLimitFind::EndWithoutPick() {
  if (!result) result = Collection::New();
  for (int32_t c = 0; c < grid.cols(); ++c) result->Add(Variant(""));
  Unload();
}

void StdLimitFind::OnGridClick() {
  Handle([&] {
    const bool cell = grid.row >= 0 && grid.row < grid.rows() && grid.col >= 0 && grid.col < grid.cols() &&
                      !vb::Trim(grid.Text(grid.row, grid.col)).empty();
    if (!cell && grid.rows() <= 1) return;
    if (!result) result = Collection::New();
    for (int32_t c = 0; c < grid.cols(); ++c) result->Add(Variant(grid.Text(grid.row, c)));
    Unload();
  });
}

void StdLimitFind::OnClose() {
  Handle([&] {
    if (!unloaded) EndWithoutPick();
  });
}

}  // namespace erp::quiran
