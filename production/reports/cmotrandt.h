// CMOTranDT: the read-only reports on one order (or on the shop floor's
// records): the order's material transactions against its requirement,
// the BOM cost summary, the material cost summary, the route progress of a
// part, the order lines' production and shipments, and the daily
// production summary. Each hands back a disconnected recordset built in
// memory, or Nothing with the error set; nothing is written and no rights
// are tested.
#pragma once

#include <string>

#include "../frame/report_frame.h"

namespace erp::gantor {

class CMOTranDT : public Dispatchable<CMOTranDT>, public ReportFrame {
 public:
  static void Describe(ClassBuilder<CMOTranDT>& b);

  Variant MOTranDTRecs(const std::string& cono);
  Variant MFBomCostSum(const std::string& cono);
  Variant FetchMOMateCostSum(const std::string& cono);
  Variant FetchRouteProgress(const std::string& cono, const std::string& part);
  Variant FetchMOTranDT(const std::string& cono);
  Variant DailyProdSum(const std::string& where);

 private:
  // FetchCOMRP of the order requirements object: its recordset, or null
  // with its error copied when it reports one.
  std::shared_ptr<data::Recordset> Requirement(const std::string& cono, int16_t def_bom, bool copy_always);
};

}  // namespace erp::gantor
