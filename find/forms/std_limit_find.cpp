// The limited-choice form (std_limit_find.h).
#include "forms/std_limit_find.h"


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
  grid.PickNone(result);
  Unload();
}

void StdLimitFind::OnGridClick() {
  Handle([&] {
    if (grid.PickRow(result)) Unload();
  });
}

void StdLimitFind::OnClose() {
  Handle([&] {
    if (!unloaded) EndWithoutPick();
  });
}

}  // namespace erp::quiran
