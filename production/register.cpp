// The self-registration entry points of deliverable Gantor: its creatable
// classes by ProgID.
#include "erp/registry.h"
#include "subcontract/register_subcontract.h"

static void Classes(erp::ClassList& l) {
  erp::gantor::RegisterSubcontract(l);
}

ERP_DELIVERABLE(Gantor, Classes)
