// A deliverable holding the test Widget, so that `erp run` creates it by
// ProgID ("ErpProbe.Widget") through the registry's library loading.
#include "erp/registry.h"
#include "widget.h"

static void Classes(erp::ClassList& l) { l.Add<erp::test::Widget>("Widget"); }
ERP_DELIVERABLE(ErpProbe, Classes)
