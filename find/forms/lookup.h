// The nested lookup behind a value box's button: a new find dialog by
// ProgID over the lookup registered for the line's field, shown at once;
// the first text of its pick becomes the box's value.
#pragma once

#include <string>

#include "forms/condition_panel.h"
#include "forms/dialog_form.h"

namespace erp::quiran {

// `parent` becomes the nested dialog's ParentFilterExpr when not empty. A
// line whose field matches no lookup key opens nothing; a pick whose first
// text is empty (or no pick) leaves the box as it was. Failures are the
// caller's (its handler trap).
void Lookup(DialogForm& form, ConditionPanel& panel, int line, const std::string& parent);

}  // namespace erp::quiran
