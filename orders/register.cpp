// The self-registration entry points of deliverable Velmora: its creatable
// classes by ProgID, and the creation order of its shared objects.
#include "contract/mdlcmg.h"
#include "erp/registry.h"
#include "requirement/ccomrp.h"

static void Classes(erp::ClassList& l) {
  l.Add<erp::velmora::CCOMRP>("CCOMRP");
}

ERP_DELIVERABLE(Velmora, Classes)

namespace {
// The customer-order library creates its services object before the
// caption catalog.
const bool configured = [] {
  erp::contract::ModuleConfig c;
  c.creation_order = {{erp::contract::SharedSlot::Messages, "Tessaly.ErrMsg"},
                      {erp::contract::SharedSlot::Rights, "Kernwal.CPowerCheck"},
                      {erp::contract::SharedSlot::Services, "Kernwal.CSystem"},
                      {erp::contract::SharedSlot::Captions, "Tessaly.CPartF"}};
  erp::contract::ConfigureModule(std::move(c));
  return true;
}();
}  // namespace
