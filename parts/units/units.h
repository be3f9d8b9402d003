// CUnits: the units of measure (table UNITS, program code "ENG016UNITS").
#pragma once

#include "contract/table_class.h"

namespace erp::brisel {

class CUnits : public contract::TableClass<CUnits> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CUnits>& b) { DescribeTable(b); }
};

}  // namespace erp::brisel
