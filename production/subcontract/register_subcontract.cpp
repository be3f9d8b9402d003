// The creatable subcontracting classes of deliverable Gantor by ProgID.
#include "register_subcontract.h"

#include "so_lines.h"
#include "sohd.h"
#include "subcontractors.h"

namespace erp::gantor {

void RegisterSubcontract(ClassList& l) {
  l.Add<CSubcontractor>("CSubcontractor");
  l.Add<CSORPriceHD>("CSORPriceHD");
  l.Add<CSORPriceDt>("CSORPriceDt");
  l.Add<CSODTROUTE>("CSODTROUTE");
  l.Add<CSOHD>("CSOHD");
  l.Add<CSODT>("CSODT");
  l.Add<CSODTBOM>("CSODTBOM");
}

}  // namespace erp::gantor
