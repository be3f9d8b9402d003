// The production-order report classes of deliverable Gantor.
#include "register_reports.h"

#include "cmotrandt.h"

namespace erp::gantor {

void RegisterReports(ClassList& l) { l.Add<CMOTranDT>("CMOTranDT"); }

}  // namespace erp::gantor
