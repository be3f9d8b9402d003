// The error trap of the rights and services objects: a member's body runs
// inside it, and a run-time error ends the member with its failure value and
// the error's number and text in the object's error state instead of
// reaching the caller.
#pragma once

#include <utility>

#include "erp/error.h"

namespace erp::kernwal {

template <class R, class F>
R Trap(ErrState& err, R failure, F&& body) {
  try {
    return body();
  } catch (...) {
    err.SetFromCurrentException();
  }
  return failure;
}

}  // namespace erp::kernwal
