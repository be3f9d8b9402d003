// The demo's steps in the order the subsystems are built.
#include "demo_steps.h"

namespace erp::tools {

const std::vector<DemoStep>& DemoSteps() {
  static const std::vector<DemoStep> steps = {DemoParts, DemoPartsLists, DemoMrp};
  return steps;
}

}  // namespace erp::tools
