// The planner list: the one-key master list, whose Delete keeps its key as
// given.
#include "planners.h"

namespace erp::gantor {

const contract::TableDef& CPlanners::Def() {
  static const contract::TableDef def = [] {
    auto d = contract::OneKeyList("CPlanners", "PLANNERS", "PLANNERNO", "cPlannerNO", "MPS091PLAN");
    d.owner_cursor = data::adOpenStatic;
    d.remove.trim = {};
    return d;
  }();
  return def;
}

}  // namespace erp::gantor
