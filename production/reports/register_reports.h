// The production-order report classes of deliverable Gantor.
#pragma once

#include "erp/registry.h"

namespace erp::gantor {

void RegisterReports(ClassList& l);

}  // namespace erp::gantor
