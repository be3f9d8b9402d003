// The registration of the subcontracting classes of deliverable Gantor.
#pragma once

#include "erp/registry.h"

namespace erp::gantor {
void RegisterSubcontract(ClassList& l);
}  // namespace erp::gantor
