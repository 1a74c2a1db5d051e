#pragma once
// Integer sums that stop at the ends of their range instead of wrapping: counters and amounts
// fed from data or scripts (a designer's 2147483647, a negative step) must never turn into
// undefined behaviour, and a count that reached the top reads as full rather than negative.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace engine {

constexpr int ClampToInt(int64_t v) {
  return static_cast<int>(
      std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// a + b, held inside [lo, hi].
constexpr int SaturatingAdd(int a, int64_t b, int lo = std::numeric_limits<int>::min(),
                            int hi = std::numeric_limits<int>::max()) {
  // b is clamped first: a + b cannot overflow int64 once b is within the int range.
  const int64_t step = std::clamp<int64_t>(b, -(int64_t{1} << 32), int64_t{1} << 32);
  return static_cast<int>(std::clamp<int64_t>(int64_t{a} + step, lo, hi));
}

}  // namespace engine
