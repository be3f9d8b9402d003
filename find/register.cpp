// The self-registration entry points of deliverable Quiran: its creatable
// classes by ProgID.
#include "dialogs.h"
#include "erp/registry.h"

static void Classes(erp::ClassList& l) {
  l.Add<erp::quiran::CFind>("CFind");
  l.Add<erp::quiran::CFilter>("CFilter");
  l.Add<erp::quiran::CLimitFind>("CLimitFind");
}

ERP_DELIVERABLE(Quiran, Classes)
