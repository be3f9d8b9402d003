// The self-registration entry points of deliverable Hodrin: its creatable
// classes by ProgID. Its shared objects are the module's default four
// (message catalog, rights object, caption catalog, services object), made
// by ProgID on each object's first call.
#include "close/stock_close.h"
#include "count/count.h"
#include "erp/registry.h"
#include "masters/masters.h"
#include "shipnote/ship_note.h"
#include "transactions/tran_detail.h"
#include "transactions/tran_head.h"

static void Classes(erp::ClassList& l) {
  l.Add<erp::hodrin::CTranHead>("CTranHead");
  l.Add<erp::hodrin::CTranDetail>("CTranDetail");
  l.Add<erp::hodrin::CStkShipNote>("CStkShipNote");
  l.Add<erp::hodrin::CRevAddr>("CRevAddr");
  l.Add<erp::hodrin::CSTKController>("CSTKController");
  l.Add<erp::hodrin::CPartCostSet>("CPartCostSet");
  l.Add<erp::hodrin::CStkrptFuns>("CStkrptFuns");
  l.Add<erp::hodrin::CCheckHead>("CCheckHead");
  l.Add<erp::hodrin::CCheckDetail>("CCheckDetail");
  l.Add<erp::hodrin::CStockClose>("CStockClose");
}

ERP_DELIVERABLE(Hodrin, Classes)
