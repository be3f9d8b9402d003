// The classes of the production schedule, planners and daily plan, for the
// Gantor class list.
#pragma once

#include "erp/registry.h"

namespace erp::gantor {

void RegisterSchedule(ClassList& l);

}  // namespace erp::gantor
