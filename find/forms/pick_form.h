// What the find form and the limited-choice form share: the result grid,
// the collection of picked rows and its handing over on unload.
#pragma once

#include <functional>
#include <memory>

#include "erp/collection.h"
#include "forms/controls.h"
#include "forms/dialog_form.h"

namespace erp::quiran {

class PickForm : public DialogForm {
 public:
  ResultGrid grid;
  std::shared_ptr<Collection> result;
  // NoticeFindComplete: raised with the result collection on unload.
  std::function<void(std::shared_ptr<Collection>)> on_complete;

  // The window closed other than by the form's code.
  void OnClose() {
    Handle([&] {
      if (!unloaded) EndWithoutPick();
    });
  }
  void EndWithoutPick() override {
    grid.PickNone(result);
    Unload();
  }

 protected:
  // Ends the dialog and hands the result (an empty one if none) over.
  void Unload() {
    if (!result) result = Collection::New();
    unloaded = true;
    shown = false;
    if (on_complete) on_complete(result);
  }
};

}  // namespace erp::quiran
