#pragma once
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "game/core/numbers/custom_number_math.hpp"

namespace game {

// Whole numbers too large for an int, as digit strings. No part of the game calls it yet.
class CustomNumber : public engine::Component {
 public:
  std::vector<int> bigNum;

  static std::string AddStrings(const std::string& a, const std::string& b) {
    return CustomNumberMath::AddStrings(a, b);
  }
  static std::string SubtractStrings(const std::string& a, const std::string& b) {
    return CustomNumberMath::SubtractStrings(a, b);
  }
  static std::string MultiplyStrings(const std::string& a, const std::string& b) {
    return CustomNumberMath::MultiplyStrings(a, b);
  }
  std::vector<int> StringToNumList(const std::string& s) const {
    return CustomNumberMath::StringToNumList(s);
  }
};

}  // namespace game
