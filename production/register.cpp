// The self-registration entry points of deliverable Gantor: its creatable
// classes by ProgID, one registration function per share.
#include "erp/registry.h"
#include "mrp/register_mrp.h"

static void Classes(erp::ClassList& l) {
  RegisterMrp(l);
}

ERP_DELIVERABLE(Gantor, Classes)
