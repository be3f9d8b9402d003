// The numbered note lines of an order (CMONOTE, table MMONOTES, program code
// "MPS020MO" for every kind of order): an SN-ordered list under the order
// number, as the part detail lists keep theirs. Lines are added and removed
// only while the order exists and is not approved (STATUSSN not above 0);
// Read and Update work on any order.
#pragma once

#include "contract/sn_list.h"

namespace erp::velmora {

class CMONOTE : public contract::SnListClass<CMONOTE> {
 public:
  static const contract::SnClassDef& Def();
  static void Describe(ClassBuilder<CMONOTE>& b) { DescribeList(b); }
  // The order check of Insert and Delete: a missing order gives false with
  // no error; STATUSSN above 0 gives false with message 10000008.
  bool CanChange(Op& op, const std::string& order);
};

}  // namespace erp::velmora
