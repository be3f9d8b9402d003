// The limited-choice form: a hint line and a grid of rows; a single click
// on a row picks it.
#pragma once

#include <string>

#include "forms/pick_form.h"

namespace erp::quiran {

class StdLimitFind : public PickForm {
 public:
  std::string tip;

  // InitObjects (no connection string, no database kind), captions, back
  // colour, and a new result collection.
  void Load();
  void OnGridClick();
};

}  // namespace erp::quiran
