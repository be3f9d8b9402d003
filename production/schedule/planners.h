// CPlanners: the planner master (table PLANNERS, program code "MPS091PLAN").
// Read hands back new collections; a refused Insert reports what the rights
// check left.
#pragma once

#include "contract/table_class.h"

namespace erp::gantor {

class CPlanners : public contract::TableClass<CPlanners> {
 public:
  static const contract::TableDef& Def();
  static void Describe(ClassBuilder<CPlanners>& b) { DescribeTable(b); }
};

// CPToolASS: registered under Gantor with no members of its own.
class CPToolASS : public Dispatchable<CPToolASS> {
 public:
  static void Describe(ClassBuilder<CPToolASS>& b) { b.name("CPToolASS"); }
};

}  // namespace erp::gantor
