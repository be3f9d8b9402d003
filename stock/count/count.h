// The stock count: CCheckHead (table STKCHECKHD) and CCheckDetail
// (STKCHECKDT), both under program code "STK026CHECK". Approving a count
// posts its differences from the book as one "STKCHECKISS" transaction in
// the same database transaction as the header change (posting.cpp);
// unapproving it deletes that posting again.
#pragma once

#include "contract/table_class.h"

namespace erp::hodrin {

class CCheckHead : public contract::TableClass<CCheckHead> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CCheckHead>& b);
  void AfterUpdate(Op& op, const std::vector<Variant>& keys, const std::string& status_word);
  Variant ValidCloseDT(const Variant& date);
};

class CCheckDetail : public contract::TableClass<CCheckDetail> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CCheckDetail>& b) { DescribeTable(b); }
};

// The count difference posting of count `count` on the open connection of
// the approving Update, inside its transaction.
void PostCountDifferences(contract::BusinessObject& bo, contract::BusinessObject::Op& op, const std::string& count);

}  // namespace erp::hodrin
