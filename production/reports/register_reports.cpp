// The production-order report classes of deliverable Gantor.
#include "cmotrandt.h"
#include "erp/registry.h"

void RegisterReports(erp::ClassList& l) { l.Add<erp::gantor::CMOTranDT>("CMOTranDT"); }
