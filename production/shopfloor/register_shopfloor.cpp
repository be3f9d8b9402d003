// Adds the shop-floor classes to Gantor's class list.
#include "register_shopfloor.h"

#include "issue_notes.h"
#include "production_record.h"
#include "production_reports.h"

namespace erp::gantor {

void RegisterShopFloor(ClassList& l) {
  l.Add<CMRecPHD>("CMRecPHD");
  l.Add<CMRecPMan>("CMRecPMan");
  l.Add<CMRecPDt>("CMRecPDt");
  l.Add<CProductionDt>("CProductionDt");
  l.Add<CProdDTTtl>("CProdDTTtl");
  l.Add<CMOISSNOTE>("CMOISSNOTE");
  l.Add<CSOISSNOTE>("CSOISSNOTE");
}

}  // namespace erp::gantor
