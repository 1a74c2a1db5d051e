/*
 * Checks decimal arithmetic done on strings of digits, whose length is not bound by a machine
 * integer. Tables of fixed cases pin down the edges: carries and borrows, leading zeros, empty
 * strings and characters that are not digits. Another table covers splitting a number into groups
 * of three digits. A seeded random run then compares sums, differences and products with 64-bit
 * results.
 */
#include "game/core/numbers/custom_number_math.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace game {
namespace {

struct BinaryCase {
  std::string num1;
  std::string num2;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BinaryCase. It makes a failing row show its operands.
void PrintTo(const BinaryCase& c, std::ostream* os) { *os << '"' << c.num1 << "\", \"" << c.num2 << '"'; }

class AddStringsTest : public ::testing::TestWithParam<BinaryCase> {};
TEST_P(AddStringsTest, Adds) {
  EXPECT_EQ(CustomNumberMath::AddStrings(GetParam().num1, GetParam().num2), GetParam().expected);
}
// Addition keeps leading zeros: 007 + 1 is 008, and two empty strings give an empty string.
// Skipping non-digits turns 12a3 and -7 into 123 + 7 = 130, so a minus sign has no effect.
INSTANTIATE_TEST_SUITE_P(Cases, AddStringsTest,
                         ::testing::Values(BinaryCase{"999", "1", "1000"},  // final carry adds a digit
                                           BinaryCase{"1", "999", "1000"},  // longer second input
                                           BinaryCase{"007", "1", "008"},   // leading zeros stay
                                           BinaryCase{"0", "0", "0"}, BinaryCase{"", "", ""},
                                           BinaryCase{"", "42", "42"},
                                           BinaryCase{"99999999999999999999", "1", "100000000000000000000"},
                                           BinaryCase{"1,000", "1", "1001"},  // separators are skipped
                                           BinaryCase{"12a3", "-7", "130"},   // so are letters and signs
                                           BinaryCase{"abc", "", ""}));

class SubtractStringsTest : public ::testing::TestWithParam<BinaryCase> {};
TEST_P(SubtractStringsTest, Subtracts) {
  EXPECT_EQ(CustomNumberMath::SubtractStrings(GetParam().num1, GetParam().num2), GetParam().expected);
}
// An empty string counts as zero beside a real number, but two empty strings give an empty string.
// A result that is zero or would be negative is the single digit 0.
INSTANTIATE_TEST_SUITE_P(Cases, SubtractStringsTest,
                         ::testing::Values(BinaryCase{"100", "99", "1"},  // borrow runs through
                                           BinaryCase{"5", "5", "0"},     // zero keeps one digit
                                           BinaryCase{"1000", "1", "999"},
                                           BinaryCase{"007", "2", "5"},   // leading zeros go
                                           BinaryCase{"10", "010", "0"},  // longer num2, same value
                                           BinaryCase{"123", "", "123"}, BinaryCase{"", "", ""},
                                           BinaryCase{"100000000000000000000", "1", "99999999999999999999"},
                                           BinaryCase{"99", "100", "0"},  // negative saturates
                                           BinaryCase{"", "5", "0"}, BinaryCase{"1", "2", "0"},
                                           BinaryCase{"1 000", "1", "999"}));  // separators are skipped

class MultiplyStringsTest : public ::testing::TestWithParam<BinaryCase> {};
TEST_P(MultiplyStringsTest, Multiplies) {
  EXPECT_EQ(CustomNumberMath::MultiplyStrings(GetParam().num1, GetParam().num2), GetParam().expected);
}
// Two factors of n digits need up to 2n digits: 99 * 99 = 9801 fills all four, while 12 * 12 = 144
// leaves one unused that must not show as a leading zero. One empty factor gives 0, two give an
// empty string.
INSTANTIATE_TEST_SUITE_P(Cases, MultiplyStringsTest,
                         ::testing::Values(BinaryCase{"0", "123", "0"},  // zero is one digit
                                           BinaryCase{"000", "000", "0"},
                                           BinaryCase{"007", "2", "14"},  // leading zeros go
                                           BinaryCase{"12", "12", "144"},
                                           BinaryCase{"99", "99", "9801"},  // product fills every slot
                                           BinaryCase{"9", "9", "81"}, BinaryCase{"", "", ""},
                                           BinaryCase{"", "123", "0"},
                                           BinaryCase{"123456789", "987654321", "121932631112635269"},
                                           BinaryCase{"99999999999", "99999999999", "9999999999800000000001"},
                                           BinaryCase{"1,2", "x3", "36"}));  // non-digits skipped

struct GroupCase {
  std::string s;
  std::vector<int> expected;
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << '"' << c.s << '"'; }

class StringToNumListTest : public ::testing::TestWithParam<GroupCase> {};
TEST_P(StringToNumListTest, SplitsIntoGroupsOfThree) {
  EXPECT_EQ(CustomNumberMath::StringToNumList(GetParam().s), GetParam().expected);
}
// Groups are counted from the right, so only the first may be short: 12345 becomes 12 and 345.
// Input without a digit gives an empty list.
INSTANTIATE_TEST_SUITE_P(Cases, StringToNumListTest,
                         ::testing::Values(GroupCase{"1234567", {1, 234, 567}},
                                           GroupCase{"123456", {123, 456}}, GroupCase{"12", {12}},
                                           GroupCase{"", {}}, GroupCase{"1007", {1, 7}},  // "007" is 7
                                           GroupCase{"000000", {0, 0}}, GroupCase{"12345", {12, 345}},
                                           GroupCase{"1,234,567", {1, 234, 567}}, GroupCase{"--", {}}));

// Random operands checked against machine arithmetic, across carries, borrows and lengths.
TEST(CustomNumberMathAgainstIntegers, MatchesUint64Arithmetic) {
  // The fixed seed gives the same operands on each run, so a failure can be repeated.
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 2000; ++i) {
    // Operands of 1 to 18 digits so sums and products stay inside 64 bits where checked.
    const int digits1 = 1 + static_cast<int>(rng() % 18);
    const int digits2 = 1 + static_cast<int>(rng() % 18);
    uint64_t limit1 = 1, limit2 = 1;
    for (int d = 0; d < digits1; ++d) limit1 *= 10;
    for (int d = 0; d < digits2; ++d) limit2 *= 10;
    // Drawing the length first makes short operands common; a plain draw below 10^18 would nearly
    // always have 17 or 18 digits.
    const uint64_t a = rng() % limit1;
    const uint64_t b = rng() % limit2;
    const std::string sa = std::to_string(a);
    const std::string sb = std::to_string(b);
    SCOPED_TRACE(sa + " " + sb);

    EXPECT_EQ(CustomNumberMath::AddStrings(sa, sb), std::to_string(a + b));
    EXPECT_EQ(CustomNumberMath::SubtractStrings(sa, sb), a >= b ? std::to_string(a - b) : "0");
    // Both factors are cut to below 10^9, so the product stays under 10^18 and cannot wrap in
    // uint64_t.
    const uint64_t small1 = a % 1000000000, small2 = b % 1000000000;
    EXPECT_EQ(CustomNumberMath::MultiplyStrings(std::to_string(small1), std::to_string(small2)),
              std::to_string(small1 * small2));
  }
}

}  // namespace
}  // namespace game
