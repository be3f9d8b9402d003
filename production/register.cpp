// The self-registration entry points of deliverable Gantor: its creatable
// classes by ProgID, one registration function per share.
#include "erp/registry.h"
#include "mrp/register_mrp.h"
#include "reports/register_reports.h"
#include "schedule/register_schedule.h"
#include "shopfloor/register_shopfloor.h"
#include "subcontract/register_subcontract.h"

static void Classes(erp::ClassList& l) {
  erp::gantor::RegisterSchedule(l);
  erp::gantor::RegisterReports(l);
  erp::gantor::RegisterMrp(l);
  erp::gantor::RegisterShopFloor(l);
  erp::gantor::RegisterSubcontract(l);
}

ERP_DELIVERABLE(Gantor, Classes)
