// The whole-piece ceiling of quantities computed in floating point. A
// product such as 1 x 100 x 1.1 comes out as 110.00000000000001; a plain
// ceiling would turn that noise into a whole extra piece. A value within
// 1e-9 x max(1, |x|) of a whole number counts as that whole number first;
// real fractions (2.0001) still round up.
#pragma once

#include <algorithm>
#include <cmath>

namespace erp::contract {

// True when x lies within the tolerance of a whole number.
inline bool NearWhole(double x) {
  const double r = std::nearbyint(x);
  return std::fabs(x - r) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// The ceiling of x, with values near a whole number taken as that number.
inline double CeilWhole(double x) {
  if (NearWhole(x)) return std::nearbyint(x);
  return std::ceil(x);
}

}  // namespace erp::contract
