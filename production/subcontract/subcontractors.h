// The subcontractor master (CSubcontractor, table SUBCONTRACTORS, program
// code "MPS090SUBCS") and the processing prices a subcontractor charges:
// one header per subcontractor and part (CSORPriceHD, SORPRICEHD) and one
// price per routing step (CSORPriceDt, SORPRICE), both under "MPS092SO". The
// price tables name a subcontractor by its department number
// (SUBCONTRACTORS.DEPTNO) in their SUBCNO column.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

enum SubcontractMsg : int32_t {
  kMsgPlantVoid = 10000022,        // "Plant is void! "
  kMsgMaterialVoid = 10000023,     // "Material is void! "
  kMsgSubcontractorVoid = 10000034,  // "Subctractor is void! "
  kMsgSubcNoVoid = 20000006,       // "Void Subc_No."
};

class CSubcontractor : public contract::TableClass<CSubcontractor> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSubcontractor>& b) { DescribeTable(b); }
};

class CSORPriceHD : public contract::TableClass<CSORPriceHD> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSORPriceHD>& b);

  using TableClass::Update;
  // The key is first rewritten from the first "DEPTNO" item and handed back;
  // the rights, the subcontractor check and the statement then use it.
  Variant Update(Variant& subc_no, const Variant& part_no, const Variant& names, const Variant& values,
                 const std::string& status_word);
  // A non-empty key must be some subcontractor's department (10000022).
  void BeforeUpdateTemplate(Op& op, const std::vector<Variant>& keys, const Variant& names, const Variant& values);
};

class CSORPriceDt : public contract::TableClass<CSORPriceDt> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSORPriceDt>& b) { DescribeTable(b); }
};

}  // namespace erp::gantor
