// The currency list (table CURRENCYS, program code "SYS0044"): the worked
// class of the business-object contract.
#pragma once

#include "contract/table_class.h"

namespace erp::kernwal {

class CCurrency : public contract::TableClass<CCurrency> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CCurrency>& b) { DescribeTable(b); }
};

}  // namespace erp::kernwal
