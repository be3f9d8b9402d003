// The one-line report of what stopped a script.
#include "script/failure.h"

namespace erp::script {

std::string Describe(const Failure& f) {
  return "line " + std::to_string(f.line) + ": error " + std::to_string(f.number) + ": " + f.text;
}

}  // namespace erp::script
