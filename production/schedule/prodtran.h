// Production transactions: CMPTranHD, the headers (table MPTRANHD), and
// CMPTRANDT, the lines (table MPTRANDT, one per transaction, order and
// part). Both take the transaction type from the caller as the program code
// of the rights check, so each type has rights of its own.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

enum ProdTranMsg : int32_t {
  kMsgVoidPartNumber = 10000025,  // reported with the text of 20000005, "Void Part_No."
  kMsgVoidPartText = 20000005,
};

class CMPTranHD : public contract::TableClass<CMPTranHD> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CMPTranHD>& b) { DescribeTable(b); }
};

class CMPTRANDT : public contract::TableClass<CMPTRANDT> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CMPTRANDT>& b) { DescribeTable(b); }
};

}  // namespace erp::gantor
