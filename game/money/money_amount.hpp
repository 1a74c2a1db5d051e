#pragma once
// Sums of money. The balance and every stack's total are kept, and stored, as int ("intmoney",
// "int" + name + "money"), so a sum that would leave the int range stops at its end: a full
// wallet stays full instead of wrapping round into a debt, and the stored keys stay readable.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

inline int ClampMoney(int64_t amount) {
  return static_cast<int>(
      std::clamp<int64_t>(amount, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline int AddMoney(int a, int64_t b) { return ClampMoney(static_cast<int64_t>(a) + b); }

}  // namespace game
