// The master production schedule: CMPSHD, the headers (table MPSHD), and
// CMPSDT, the lines (table MPSDT), both under program code "MPS015MPS". A
// line schedules one customer-order line on one schedule for one production
// date; its flag ISMO is kept equal on all lines of one order on one
// schedule.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

enum ScheduleMsg : int32_t {
  kMsgMaterialVoid = 10000023,  // "Material is void! ": the order line does not exist
};

class CMPSHD : public contract::TableClass<CMPSHD> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CMPSHD>& b) { DescribeTable(b); }
};

class CMPSDT : public contract::TableClass<CMPSDT> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CMPSDT>& b) { DescribeTable(b); }

  // The ISMO propagation: when the first name "ISMO" (exactly) is among the
  // written columns, every line of the schedule and order takes its value.
  std::function<void(Op&)> AlsoWritten(const std::vector<Variant>& keys, const Variant& names, const Variant& values,
                                       bool insert);
};

}  // namespace erp::gantor
