// CStkShipNote: the feedback note of a shipment (table STKSHIPNOTE, program
// code "STK030SHIPN"), one row per transaction number. Nothing ties a note to
// an existing shipment.
#pragma once

#include "contract/table_class.h"

namespace erp::hodrin {

class CStkShipNote : public contract::TableClass<CStkShipNote> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CStkShipNote>& b) { DescribeTable(b); }
};

}  // namespace erp::hodrin
