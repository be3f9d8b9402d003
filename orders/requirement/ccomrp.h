// CCOMRP: the material requirements of one order, spread over the bills of
// material of its lines or read from its saved material list, rounded per
// unit and handed back as a disconnected recordset (one row per part); the
// spread itself for callers with their own recordset and connection; the
// whole-piece test of a unit; and the order's material-transaction report
// with its part costs. The spreading and the merge into a recordset are the
// contract library's (contract/spread_into.h), which the subcontracting
// order's requirement shares.
// Owns no table and tests no rights.
#pragma once

#include <memory>
#include <string>

#include "contract/business_object.h"
#include "erp/data/connection.h"
#include "erp/data/recordset.h"

namespace erp::velmora {

class CCOMRP : public Dispatchable<CCOMRP>, public contract::BusinessObject {
 public:
  CCOMRP() : BusinessObject(/*empty_database_kind=*/true) {}
  static void Describe(ClassBuilder<CCOMRP>& b);

  // The order requirement recordset, or Nothing with the error set.
  Variant FetchCOMRP(const std::string& cono, int16_t is_spread, int16_t is_def_bom);
  // Spreads `qty` of `assembly` at `level` into the caller's recordset on
  // the caller's connection; 1, or 0 with the error set and the rows that
  // were changed before it left as they are.
  Variant SpreadBOM(int32_t level, const std::string& assembly, double qty, int32_t lead_time,
                    const std::shared_ptr<data::Recordset>& rs, const std::shared_ptr<data::Connection>& cn,
                    int16_t level_spread);
  // 1 when the unit counts whole pieces, else 0. Untrapped.
  static int32_t GetUPropIsCount(const std::string& unit, const std::shared_ptr<data::Connection>& cn);
  // The order material-transaction report, or Nothing with the error set.
  Variant COTranDTRecs(const std::string& cono);

 private:
  // The empty requirement recordset on its template, detached.
  static std::shared_ptr<data::Recordset> RequirementSet(const std::shared_ptr<data::Connection>& cn);
  // A query of the part numbers that the one-level requirement of order
  // `cono` (FetchCOMRP with IsSpread 1) can give rows for, and maybe more:
  // the components of its lines' parts, or its saved material list.
  static std::string OneLevelRequirementParts(const std::string& cono, int16_t is_def_bom);
  // The unit cost of each part of the report, written into its UPRICE;
  // `parts_term` is a condition on STKTRANDT.PARTNO that holds for every
  // part of the report.
  void CostParts(const std::string& cono, data::Recordset& result, const std::shared_ptr<data::Connection>& cn,
                 const Variant& status_sn, const Variant& status_dt, const std::string& parts_term);
};

}  // namespace erp::velmora
