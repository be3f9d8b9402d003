// The self-registration entry points of deliverable Hodrin: its creatable
// classes by ProgID.
#include "erp/registry.h"

static void Classes(erp::ClassList& l) {}

ERP_DELIVERABLE(Hodrin, Classes)
