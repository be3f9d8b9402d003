// The supplier master (CSUPPERLIER, table SUPPLIERS, program code
// "PO091SUPP") and the buyer master (CBuyers, table BUYERS, "PO090BUYERS"):
// lists of one text key. The supplier list appends a Read to the caller's
// collections, uses its Delete key unchanged and refuses an Insert with
// message 10000016; the buyer list is the common master list. Neither checks
// whether purchase orders name the row it deletes.
#pragma once

#include "contract/table_class.h"

namespace erp::ardune {

class CSUPPERLIER : public contract::TableClass<CSUPPERLIER> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CSUPPERLIER>& b) { DescribeTable(b); }
};

class CBuyers : public contract::TableClass<CBuyers> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CBuyers>& b) { DescribeTable(b); }
};

}  // namespace erp::ardune
