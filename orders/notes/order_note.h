// The note of an order (CCONOTE, table CONOTE, program code "CO02CONOTE"):
// at most one row per order number, read together with its order header's
// status. An Update's status word chooses the right the caller must hold;
// the row itself is written from the client's columns whatever the word.
#pragma once

#include "contract/table_class.h"

namespace erp::velmora {

class CCONOTE : public contract::TableClass<CCONOTE> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CCONOTE>& b) { DescribeTable(b); }
};

}  // namespace erp::velmora
