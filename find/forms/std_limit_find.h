// The limited-choice form: a hint line and a grid of rows; a single click
// on a row picks it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "erp/collection.h"
#include "forms/controls.h"
#include "forms/dialog_form.h"

namespace erp::quiran {

class StdLimitFind : public DialogForm {
 public:
  ResultGrid grid;
  std::string tip;
  std::shared_ptr<Collection> result;
  std::function<void(std::shared_ptr<Collection>)> on_complete;

  // InitObjects (no connection string, no database kind), captions, back
  // colour, and a new result collection.
  void Load();
  void OnGridClick();
  void OnClose();
  void EndWithoutPick() override;

 private:
  void Unload();
};

}  // namespace erp::quiran
