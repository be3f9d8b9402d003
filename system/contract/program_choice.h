// The program code chosen per call: classes that serve two programs of the
// client (the customer-order and the production-order program) take an
// optional 16-bit pProgID last, which says for which program they act and so
// which rights apply: 1, the default when the caller leaves it out, the
// first program code, any other value the second.
#pragma once

#include <cstdint>
#include <string>

#include "erp/variant.h"

namespace erp::contract {

// The pProgID of a call: Missing (left out) is 1; any other value converts
// as a 16-bit whole number (13 when it is no number, 6 when out of range).
inline int16_t ProgIdOf(const Variant& prog_id) { return prog_id.IsMissing() ? int16_t{1} : prog_id.ToInteger(); }

struct ProgramChoice {
  std::string one;    // pProgID 1, or left out
  std::string other;  // any other pProgID

  // Set when the class takes pProgID at all.
  bool chosen_per_call() const { return !other.empty(); }
  std::string Of(const Variant& prog_id) const { return ProgIdOf(prog_id) == 1 ? one : other; }
};

}  // namespace erp::contract
