// Runs a demo step the way `erp demo` runs it, on a database that `erp init`
// made: the init with the demo's administrator password, then the steps the
// tested one comes after (their output dropped), then the step itself,
// whose output the test reads.
#pragma once

#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>

#include "init.h"

namespace erp::test {

using DemoStepFn = void (*)(const std::string& connection_string, std::ostream& out);

inline std::string RunDemoStep(const std::string& connection_string, DemoStepFn step,
                               std::initializer_list<DemoStepFn> after = {}) {
  dbinit::Options options;
  options.admin_password = "demo";
  dbinit::InitDatabase(connection_string, options);
  std::ostringstream earlier, out;
  for (DemoStepFn before : after) before(connection_string, earlier);
  step(connection_string, out);
  return out.str();
}

}  // namespace erp::test
