// Three small settings tables of the company, one row per key: the company
// information (CCompInfo, table COMPINFO), the friend companies, that is the
// related companies of the business (CFriendComp, table FRIENDCOMP), and the
// payment terms (CPayments, table PAYMENTS).
#pragma once

#include "contract/table_class.h"

namespace erp::kernwal {

class CCompInfo : public contract::TableClass<CCompInfo> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CCompInfo>& b) { DescribeTable(b); }
};

class CFriendComp : public contract::TableClass<CFriendComp> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CFriendComp>& b) { DescribeTable(b); }
};

// Insert takes a fourth argument, cParentNo, which it accepts and ignores.
class CPayments : public contract::TableClass<CPayments> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CPayments>& b) { DescribeTable(b); }
};

}  // namespace erp::kernwal
