// Registration entry points of the catalog library: its two creatable
// classes, Tessaly.ErrMsg and Tessaly.CPartF.
#include "cpartf.h"
#include "errmsg.h"
#include "erp/registry.h"

namespace {

void Classes(erp::ClassList& l) {
  l.Add<tessaly::ErrMsg>("ErrMsg");
  l.Add<tessaly::CPartF>("CPartF");
}

}  // namespace

ERP_DELIVERABLE(Tessaly, Classes)
