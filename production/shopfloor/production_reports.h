// The production reports: CProductionDt's detail of a client query with
// each worker's share of a line (FetchProdRecDt) and the piece-rate wages of
// a period (GetPieceSalary); CProdDTTtl's worker count of each output line
// of a client query (FetchProdRecTtl). They write nothing and return
// disconnected recordsets, or none on failure.
#pragma once

#include "contract/business_object.h"
#include "erp/object.h"

namespace erp::gantor {

class CProductionDt : public Dispatchable<CProductionDt>, public contract::BusinessObject {
 public:
  CProductionDt() : BusinessObject(/*empty_database_kind=*/true) {}
  static void Describe(ClassBuilder<CProductionDt>& b);

  Variant FetchProdRecDt(const std::string& sql);
  // from, to: the period's first and last work date, handed back as the date
  // literals the period statement used.
  Variant GetPieceSalary(const std::string& where, Variant& from, Variant& to);
};

class CProdDTTtl : public Dispatchable<CProdDTTtl>, public contract::BusinessObject {
 public:
  CProdDTTtl() : BusinessObject(/*empty_database_kind=*/true) {}
  static void Describe(ClassBuilder<CProdDTTtl>& b);

  Variant FetchProdRecTtl(const std::string& sql);
};

}  // namespace erp::gantor
