// The shop-floor classes of production records, reports and issue notes,
// for the Gantor class list.
#pragma once

#include "erp/registry.h"

namespace erp::gantor {

void RegisterShopFloor(ClassList& l);

}  // namespace erp::gantor
