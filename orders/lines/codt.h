// The lines of an order (CCODT, table CODETAIL): customer and production
// orders alike, an SN-ordered list under the order number with 16-bit line
// numbers. Insert shifts, Delete closes up; Update moves the other lines
// only when it puts a line onto an SN that another line holds, and a free
// SN is simply taken. Read joins the part master and hands back new
// collections. The rights are those of the program that pProgID names; the
// owner rule looks at the line concerned. The order header is never
// consulted.
#pragma once

#include "contract/sn_list.h"

namespace erp::velmora {

class CCODT : public contract::SnListClass<CCODT> {
 public:
  static const contract::SnClassDef& Def();
  static void Describe(ClassBuilder<CCODT>& b) { DescribeList(b); }
};

}  // namespace erp::velmora
