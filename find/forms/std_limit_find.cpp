// The limited-choice form (std_limit_find.h).
#include "forms/std_limit_find.h"

namespace erp::quiran {

// Empties the database settings before InitObjects reads them, then lets a grid click end the
// dialog, but only when it picks a row.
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

void StdLimitFind::OnGridClick() {
  Handle([&] {
    if (grid.PickRow(result)) Unload();
  });
}

}  // namespace erp::quiran
