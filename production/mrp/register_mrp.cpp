// The planning run's classes in deliverable Gantor.
#include "register_mrp.h"

#include "cmrp.h"

void RegisterMrp(erp::ClassList& l) { l.Add<erp::gantor::mrp::CMRP>("CMRP"); }
