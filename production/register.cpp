// The self-registration entry points of deliverable Gantor: its creatable
// classes by ProgID.
#include "erp/registry.h"

void RegisterReports(erp::ClassList& l);  // reports/register_reports.cpp

static void Classes(erp::ClassList& l) {
  RegisterReports(l);
}

ERP_DELIVERABLE(Gantor, Classes)
