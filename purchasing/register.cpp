// The self-registration entry points of deliverable Ardune: its creatable
// classes by ProgID.
#include "erp/registry.h"
#include "masters/suppliers_buyers.h"
#include "orders/podetail.h"
#include "orders/pohead.h"

static void Classes(erp::ClassList& l) {
  l.Add<erp::ardune::CSUPPERLIER>("CSUPPERLIER");
  l.Add<erp::ardune::CBuyers>("CBuyers");
  l.Add<erp::ardune::CPOHEAD>("CPOHEAD");
  l.Add<erp::ardune::CPODETAIL>("CPODETAIL");
}

ERP_DELIVERABLE(Ardune, Classes)
