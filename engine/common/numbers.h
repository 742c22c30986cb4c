// Number helpers of the whole program.
#pragma once
#include <cmath>
#include <cstdint>

namespace kvt {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline double iround_d(double x) { return std::nearbyint(x); }
// The same into 32 bits; values outside the range saturate.
inline int32_t iround(double x) {
  double r = std::nearbyint(x);
  if (!(r >= -2147483648.0)) return INT32_MIN;  // also NaN
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

}  // namespace kvt
