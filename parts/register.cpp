// The self-registration entry points of deliverable Brisel: its creatable
// classes by ProgID.
#include "erp/registry.h"

static void Classes(erp::ClassList& l) {}

ERP_DELIVERABLE(Brisel, Classes)
