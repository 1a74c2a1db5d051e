#pragma once
// Digit-by-digit arithmetic on non-negative whole numbers written as decimal strings (most
// significant digit first, no sign), for amounts too large for an int.
//
// Leading zeros: a sum keeps them (it has as many digits as the longer input, one more for a final
// carry), a difference and a product drop them but keep at least one digit. An empty string reads
// as zero where it meets a non-empty one; two empty inputs give an empty result.
//
// Inputs are not validated, and the functions stay safe on any input: characters other than 0-9
// are skipped, as if the string held only its digits, so "1,000" reads as 1000 and "abc" as an
// empty string. A difference that would be negative saturates at "0"; these numbers have no sign.
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct CustomNumberMath {
  static std::string AddStrings(std::string_view num1, std::string_view num2);
  // Defined for num1 >= num2; gives "0" when num1 < num2.
  static std::string SubtractStrings(std::string_view num1, std::string_view num2);
  static std::string MultiplyStrings(std::string_view num1, std::string_view num2);
  // Splits into groups of three digits from the right; the first group takes what is left over.
  // Each group is its value, so "1007" gives 1, 7.
  static std::vector<int> StringToNumList(std::string_view s);
};

}  // namespace game
