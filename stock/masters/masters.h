// The stock master tables: receiving addresses (CRevAddr, REVADDR), stock
// controllers (CSTKController, STKCONTROLLER), one costing setting per
// material type (CPartCostSet, PARTCOSTSET), and the stock-report service
// CStkrptFuns, whose one operation hands back no recordset.
#pragma once

#include "contract/table_class.h"

namespace erp::hodrin {

class CRevAddr : public contract::TableClass<CRevAddr> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CRevAddr>& b) { DescribeTable(b); }
};

class CSTKController : public contract::TableClass<CSTKController> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSTKController>& b) { DescribeTable(b); }
};

class CPartCostSet : public contract::TableClass<CPartCostSet> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CPartCostSet>& b) { DescribeTable(b); }
};

class CStkrptFuns : public Dispatchable<CStkrptFuns>, public contract::BusinessObject {
 public:
  CStkrptFuns() : BusinessObject(/*empty_database_kind=*/true) {}
  static void Describe(ClassBuilder<CStkrptFuns>& b);
};

}  // namespace erp::hodrin
