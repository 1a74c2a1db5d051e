#include "game/core/numbers/custom_number_math.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace game {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of `s`. Only strings with other characters pay for a copy into `scratch`.
std::string_view DigitsOf(std::string_view s, std::string& scratch) {
  if (std::all_of(s.begin(), s.end(), IsDigit)) {
    return s;
  }
  scratch.clear();
  std::copy_if(s.begin(), s.end(), std::back_inserter(scratch), IsDigit);
  return scratch;
}

int DigitAt(std::string_view digits, std::size_t indexFromEnd) {
  return indexFromEnd < digits.size() ? digits[digits.size() - 1 - indexFromEnd] - '0' : 0;
}

// Digits are produced least significant first and turned around once at the end.
std::string Reversed(std::string reversedDigits) {
  std::reverse(reversedDigits.begin(), reversedDigits.end());
  return reversedDigits;
}

}  // namespace

std::string CustomNumberMath::AddStrings(std::string_view num1, std::string_view num2) {
  std::string scratch1, scratch2;
  const std::string_view a = DigitsOf(num1, scratch1);
  const std::string_view b = DigitsOf(num2, scratch2);

  std::string result;
  result.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  for (std::size_t k = 0; k < a.size() || k < b.size() || carry > 0; ++k) {
    const int sum = DigitAt(a, k) + DigitAt(b, k) + carry;
    result.push_back(static_cast<char>('0' + sum % 10));
    carry = sum / 10;
  }
  return Reversed(std::move(result));
}

std::string CustomNumberMath::SubtractStrings(std::string_view num1, std::string_view num2) {
  std::string scratch1, scratch2;
  const std::string_view a = DigitsOf(num1, scratch1);
  const std::string_view b = DigitsOf(num2, scratch2);

  std::string result;
  result.reserve(std::max(a.size(), b.size()));
  int borrow = 0;
  for (std::size_t k = 0; k < a.size() || k < b.size(); ++k) {
    const int x = DigitAt(a, k);
    const int y = DigitAt(b, k);
    result.push_back(static_cast<char>('0' + (x - borrow - y + 10) % 10));
    borrow = x < borrow + y ? 1 : 0;
  }
  // A borrow left after the longer input means num1 < num2. Walking on would borrow forever.
  if (borrow != 0) {
    return "0";
  }
  // Reversed, the leading zeros are at the back.
  while (result.size() > 1 && result.back() == '0') {
    result.pop_back();
  }
  return Reversed(std::move(result));
}

std::string CustomNumberMath::MultiplyStrings(std::string_view num1, std::string_view num2) {
  std::string scratch1, scratch2;
  const std::string_view a = DigitsOf(num1, scratch1);
  const std::string_view b = DigitsOf(num2, scratch2);

  // Index i + j + 1 holds the digit of a[i] * b[j]; i + j takes its carry and is settled when the
  // walk reaches it, so every entry ends as a single digit.
  std::vector<int> product(a.size() + b.size(), 0);
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      const int p = product[i + j + 1] + (a[i] - '0') * (b[j] - '0');
      product[i + j] += p / 10;
      product[i + j + 1] = p % 10;
    }
  }

  std::size_t first = 0;
  while (first + 1 < product.size() && product[first] == 0) {
    ++first;
  }
  std::string result;
  result.reserve(product.size() - first);
  for (std::size_t k = first; k < product.size(); ++k) {
    result.push_back(static_cast<char>('0' + product[k]));
  }
  return result;
}

std::vector<int> CustomNumberMath::StringToNumList(std::string_view s) {
  std::string scratch;
  const std::string_view digits = DigitsOf(s, scratch);

  std::vector<int> groups;
  groups.reserve((digits.size() + 2) / 3);
  const std::size_t firstGroupLength = digits.size() % 3;
  std::size_t begin = 0;
  while (begin < digits.size()) {
    const std::size_t length = begin == 0 && firstGroupLength > 0 ? firstGroupLength : 3;
    int value = 0;
    for (std::size_t k = begin; k < begin + length; ++k) {
      value = value * 10 + (digits[k] - '0');
    }
    groups.push_back(value);
    begin += length;
  }
  return groups;
}

}  // namespace game
