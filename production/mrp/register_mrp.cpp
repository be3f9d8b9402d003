// The planning run's classes in deliverable Gantor.
#include "register_mrp.h"

#include "cmrp.h"

namespace erp::gantor {

void RegisterMrp(ClassList& l) { l.Add<mrp::CMRP>("CMRP"); }

}  // namespace erp::gantor
