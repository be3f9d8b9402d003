// The self-registration entry points of deliverable Velmora: its creatable
// classes by ProgID, and the creation order of its shared objects.
#include "bom/codtbom.h"
#include "contract/mdlcmg.h"
#include "erp/registry.h"
#include "header/cohd.h"
#include "lines/codt.h"
#include "lists/master_lists.h"
#include "notes/line_notes.h"
#include "notes/order_note.h"
#include "requirement/ccomrp.h"

static void Classes(erp::ClassList& l) {
  // Order requirements, master lists, order headers and lines, notes, saved
  // material lists.
  l.Add<erp::velmora::CCOMRP>("CCOMRP");
  l.Add<erp::velmora::CCustomers>("CCustomers");
  l.Add<erp::velmora::CSellers>("CSellers");
  l.Add<erp::velmora::CShipAddr>("CShipAddr");
  l.Add<erp::velmora::CCOType>("CCOType");
  l.Add<erp::velmora::CCOHD>("CCOHD");
  l.Add<erp::velmora::CCODT>("CCODT");
  l.Add<erp::velmora::CMONOTE>("CMONOTE");
  l.Add<erp::velmora::CCODTBOM>("CCODTBOM");
  l.Add<erp::velmora::CCONOTE>("CCONOTE");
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
