// The demo's steps in the order the subsystems are built.
#include "demo_steps.h"

namespace erp::tools {

const std::vector<DemoStep>& DemoSteps() {
  static const std::vector<DemoStep> steps = {DemoParts, DemoPartsLists, DemoOrders, DemoRequirement, DemoSchedule, DemoReports, DemoStock, DemoPurchasing, DemoMrp, DemoShopFloor, DemoSubcontract};
  return steps;
}

}  // namespace erp::tools
