// The self-registration entry points of deliverable Gantor: its creatable
// classes by ProgID.
#include "erp/registry.h"

static void Classes(erp::ClassList& l) {}

ERP_DELIVERABLE(Gantor, Classes)
