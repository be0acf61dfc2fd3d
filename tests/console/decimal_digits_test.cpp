#include "console/decimal_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace tavir::console {
namespace {

struct ConversionCase {
  const char* name;
  float value;
  bool negative;
  const char* digits;
  int exponent;
};

TEST(ToDecimalDigits, DigitsOfTheStoredBinaryValue) {
  const ConversionCase cases[] = {
      {"0.35", 0.35F, false, "3499999940395355", 0},
      {"11.45", 11.45F, false, "1144999980926514", 2},
      {"2.25", 2.25F, false, "225", 1},
      {"-2.25", -2.25F, true, "225", 1},
      {"zero", 0.0F, false, "0", 0},
      {"negative zero", -0.0F, false, "0", 0},
      {"1000000", 1000000.0F, false, "1", 7},
      {"0.05", 0.05F, false, "5000000074505806", -1},
      {"-0.0051", -0.0051F, true, "5100000184029341", -2},
      {"16777215", 16777215.0F, false, "16777215", 8},
      {"largest single", std::bit_cast<float>(0x7F7FFFFFU), false, "3402823466385289", 39},
      {"smallest subnormal", std::bit_cast<float>(0x00000001U), false, "1401298464324817", -44},
      {"smallest normal", std::bit_cast<float>(0x00800000U), false, "1175494350822288", -37},
      // Exact expansions of 17 digits ending in 5: halfway cases, rounded away from zero.
      // 2^-23 = 1.1920928955078125e-7
      {"2^-23", std::bit_cast<float>(0x34000000U), false, "1192092895507813", -6},
      // 1 + 2^-16 = 1.0000152587890625
      {"1+2^-16", std::bit_cast<float>(0x3F800080U), false, "1000015258789063", 1},
      {"-(1+2^-16)", std::bit_cast<float>(0xBF800080U), true, "1000015258789063", 1},
  };
  for (const ConversionCase& c : cases) {
    const DecimalDigits d = toDecimalDigits(c.value);
    EXPECT_EQ(d.negative, c.negative) << c.name;
    EXPECT_EQ(d.digits, c.digits) << c.name;
    EXPECT_EQ(d.exponent, c.exponent) << c.name;
  }
}

struct RoundingCase {
  DecimalDigits value;
  int count;
  const char* digits;
  int exponent;
};

TEST(RoundToSignificantDigits, HalfAwayFromZeroWithCarryAndEmptyResults) {
  const RoundingCase cases[] = {
      {{false, "9995", 8}, 3, "1", 9},     // carry out of the first digit
      {{false, "1295", 4}, 3, "13", 4},    // carry, then the trailing zero goes
      {{false, "1204", 4}, 3, "12", 4},    // rounding down drops the trailing zero too
      {{false, "125", 1}, 2, "13", 1},     // a tie goes away from zero
      {{false, "5", 0}, 0, "1", 1},        // nothing kept, first digit 5: next power of ten
      {{false, "4999", -1}, 0, "0", 0},    // nothing kept, first digit below 5: zero
      {{false, "9", -3}, -1, "0", 0},      // wholly below the kept places
      {{false, "1234", 2}, 4, "1234", 2},  // enough places: unchanged
      {{false, "1234", 2}, 9, "1234", 2},
  };
  for (const RoundingCase& c : cases) {
    const DecimalDigits r = roundToSignificantDigits(c.value, c.count);
    EXPECT_EQ(r.digits, c.digits) << c.value.digits << " to " << c.count;
    EXPECT_EQ(r.exponent, c.exponent) << c.value.digits << " to " << c.count;
  }
}

TEST(RoundToSignificantDigits, KeepsTheSignEvenWhenNothingIsLeft) {
  const DecimalDigits r = roundToSignificantDigits({true, "4", -1}, 0);
  EXPECT_TRUE(r.negative);
  EXPECT_EQ(r.digits, "0");
  EXPECT_EQ(r.exponent, 0);
}

}  // namespace
}  // namespace tavir::console
