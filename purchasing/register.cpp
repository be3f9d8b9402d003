// The self-registration entry points of deliverable Ardune: its creatable
// classes by ProgID.
#include "erp/registry.h"

static void Classes(erp::ClassList& l) {}

ERP_DELIVERABLE(Ardune, Classes)
