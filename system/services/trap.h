// The error trap of the rights and services objects: a member's body runs
// inside it, and a run-time error ends the member with its failure value and
// the error's number and text in the object's error state instead of
// reaching the caller.
#pragma once

#include <exception>
#include <new>
#include <utility>

#include "erp/error.h"

namespace erp::kernwal {

template <class R, class F>
R Trap(ErrState& err, R failure, F&& body) {
  try {
    return body();
  } catch (const RuntimeError& e) {
    err.Set(e);
  } catch (const std::bad_alloc&) {
    err.Set(kErrOutOfMemory, ErrorText(kErrOutOfMemory));
  } catch (const std::exception& e) {
    err.Set(kErrInvalidCall, e.what());
  }
  return failure;
}

}  // namespace erp::kernwal
