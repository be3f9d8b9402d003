// The self-registration entry points of deliverable Kernwal: its creatable
// classes by ProgID, and the in-library form of its shared objects.
#include "clearing/tracking.h"
#include "company/company_tables.h"
#include "company/cu_rate.h"
#include "company/dept.h"
#include "contract/mdlcmg.h"
#include "currency.h"
#include "erp/registry.h"
#include "rights/power_check.h"
#include "services/system.h"
#include "users/powerdt.h"
#include "users/users.h"

using namespace erp::kernwal;

static void Classes(erp::ClassList& l) {
  l.Add<CCurrency>("CCurrency");
  l.Add<CPowerCheck>("CPowerCheck");
  l.Add<CSystem>("CSystem");
  l.Add<cUsers>("cUsers");
  l.Add<CPowerdt>("CPowerdt");
  l.Add<CCompInfo>("CCompInfo");
  l.Add<CFriendComp>("CFriendComp");
  l.Add<CPayments>("CPayments");
  l.Add<CDept>("CDept");
  l.Add<CCuRate>("CCuRate");
  l.Add<Tracking>("Tracking");
  l.Add<CTrackInfo>("CTrackInfo");
  l.Add<CTrkSetting>("CTrkSetting");
}

ERP_DELIVERABLE(Kernwal, Classes)

namespace {
// Kernwal makes its own rights and services objects directly, after the two
// catalogs.
const bool configured = [] {
  erp::contract::ModuleConfig c;
  c.creation_order = {{erp::contract::SharedSlot::Messages, "Tessaly.ErrMsg"},
                      {erp::contract::SharedSlot::Captions, "Tessaly.CPartF"},
                      {erp::contract::SharedSlot::Rights, "Kernwal.CPowerCheck"},
                      {erp::contract::SharedSlot::Services, "Kernwal.CSystem"}};
  c.make_rights = [] { return std::make_shared<CPowerCheck>(); };
  c.make_services = [] { return std::make_shared<CSystem>(); };
  erp::contract::ConfigureModule(std::move(c));
  return true;
}();
}  // namespace
