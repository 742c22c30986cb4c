// Number helpers of the whole program: rounding and saturating conversions.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace kvt {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline double iround_d(double x) { return std::nearbyint(x); }
// The same into 32 bits; values outside the range saturate, NaN gives
// INT32_MIN. In range it needs no library call (adding 1.5 x 2^52 leaves the
// integer part, rounded half to even, in a double whose unit is 1), which
// matters in the chart reader's and the preparation's loops.
inline int32_t iround(double x) {
  if (std::fabs(x) < 2147483647.0) return static_cast<int32_t>((x + 6755399441055744.0) - 6755399441055744.0);
  double r = std::nearbyint(x);
  if (!(r >= -2147483648.0)) return INT32_MIN;  // also NaN
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// x rounded (halves to even) into the integer type T; false, and out
// untouched, when the result does not fit or x is not a number.
template <class T>
bool RoundInto(double x, T& out) {
  static_assert(sizeof(T) <= 4, "the range test is exact only for types up to 32 bits");
  double r = std::nearbyint(x);
  if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
        r <= static_cast<double>(std::numeric_limits<T>::max())))
    return false;
  out = static_cast<T>(r);
  return true;
}

// A 64-bit sum or product kept inside 32 bits.
constexpr int32_t SaturatedInt32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

}  // namespace kvt
