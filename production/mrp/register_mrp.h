// Registration of the planning run's classes in deliverable Gantor.
#pragma once

#include "erp/registry.h"

namespace erp::gantor {

void RegisterMrp(ClassList& l);

}  // namespace erp::gantor
