#include "console/decimal_digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arithmetic/unsigned_128.h"

namespace tavir::console {
namespace {

using arithmetic::Unsigned128;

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

// The C library prints a double's exact expansion when asked for enough digits, and a float
// converts to double exactly: 120 digits hold the longest float expansion (112 digits), so
// rounding them is one correct rounding. Slow, hence only here.
DecimalDigits digitsThroughPrintf(float value) {
  if (value == 0.0F) return DecimalDigits{false, "0", 0};
  char text[140];
  std::snprintf(text, sizeof text, "%.119e", static_cast<double>(std::fabs(value)));
  DecimalDigits exact;
  exact.negative = std::signbit(value);
  const char* cursor = text;
  for (; *cursor != 'e'; ++cursor) {
    if (*cursor != '.') exact.digits += *cursor;
  }
  // printf's exponent always has its sign; from_chars takes no '+'.
  const char* exponent = cursor + 1;
  if (*exponent == '+') ++exponent;
  int power = 0;
  const auto [stop, error] = std::from_chars(exponent, text + std::strlen(text), power);
  if (error != std::errc{} || *stop != '\0') ADD_FAILURE() << "printf wrote no exponent: " << text;
  exact.exponent = power + 1;
  while (exact.digits.back() == '0') exact.digits.pop_back();
  return roundToSignificantDigits(exact, 16);
}

std::string describe(const DecimalDigits& d) {
  return std::string(d.negative ? "-" : "+") + "0." + d.digits + "e" + std::to_string(d.exponent);
}

bool sameDigits(const DecimalDigits& a, const DecimalDigits& b) {
  return a.negative == b.negative && a.digits == b.digits && a.exponent == b.exponent;
}

// Compares each pattern and its negation against the C library; reports the first mismatches.
void expectSameAsPrintf(const std::vector<std::uint32_t>& patterns, const char* region) {
  std::vector<std::string> mismatches;
  for (const std::uint32_t pattern : patterns) {
    const float value = std::bit_cast<float>(pattern);
    DecimalDigits expected = digitsThroughPrintf(value);
    for (const float signedValue : {value, -value}) {
      expected.negative = signedValue < 0.0F;
      const DecimalDigits got = toDecimalDigits(signedValue);
      if (!sameDigits(got, expected) && mismatches.size() < 10) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", std::bit_cast<std::uint32_t>(signedValue));
        mismatches.push_back(std::string(hex) + ": " + describe(got) + " instead of " + describe(expected));
      }
    }
  }
  std::string report;
  for (const std::string& line : mismatches) report += line + "\n";
  EXPECT_TRUE(mismatches.empty()) << region << ":\n" << report;
}

void addRun(std::vector<std::uint32_t>& patterns, std::uint32_t first, std::uint32_t last) {
  for (std::uint32_t p = first; p <= last; ++p) patterns.push_back(p);
}

TEST(ToDecimalDigits, MatchesThePrintedExpansionAcrossEveryExponent) {
  // Every 2^13-th positive finite pattern, each shifted within its block by a scrambled offset
  // so that the low significand bits vary too.
  std::vector<std::uint32_t> patterns;
  constexpr std::uint32_t stride = 1U << 13;
  for (std::uint32_t block = 0; block < 0x7F800000U / stride; ++block) {
    patterns.push_back(block * stride + ((block * 2654435761U) >> 19) % stride);
  }
  expectSameAsPrintf(patterns, "sample");
}

TEST(ToDecimalDigits, MatchesThePrintedExpansionAtTheEdges) {
  std::vector<std::uint32_t> patterns;
  addRun(patterns, 0x00000001U, 0x00000800U);  // smallest subnormals
  addRun(patterns, 0x007FF800U, 0x00800800U);  // the subnormal-normal boundary
  addRun(patterns, 0x7F7FF800U, 0x7F7FFFFFU);  // largest floats
  addRun(patterns, 0x3F7FFC00U, 0x3F800400U);  // around 1
  // Around every power of ten in the float range, where the decimal exponent steps.
  for (int power = -45; power <= 38; ++power) {
    const std::string text = "1e" + std::to_string(power);
    const auto nearest = std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr));
    addRun(patterns, nearest < 64 ? 1 : nearest - 64, std::min(nearest + 64, 0x7F7FFFFFU));
  }
  expectSameAsPrintf(patterns, "edges");
}

// significand * 2^-shift is significand * 5^shift * 10^-shift: its digits are those of a whole
// number, which 128 bits hold for these ranges. Rounded here on their own, as a second opinion.
DecimalDigits digitsOfScaledWhole(std::uint32_t significand, int shift) {
  Unsigned128 whole = significand;
  for (int i = 0; i < shift; ++i) whole = whole * 5;
  int length = 0;
  for (Unsigned128 rest = whole; rest != 0; rest = rest / 10) ++length;
  int exponent = length - shift;
  if (length > 16) {
    Unsigned128 unit = 1;
    for (int i = 16; i < length; ++i) unit = unit * 10;
    const bool up = 2 * (whole % unit) >= unit;
    whole = whole / unit + (up ? 1 : 0);
    if (whole == 10'000'000'000'000'000ULL) {
      whole = whole / 10;
      ++exponent;
    }
  }
  while (whole % 10 == 0) whole = whole / 10;
  std::string digits;
  for (; whole != 0; whole = whole / 10) {
    digits.insert(digits.begin(), static_cast<char>('0' + (whole % 10).low()));
  }
  return DecimalDigits{false, digits, exponent};
}

TEST(ToDecimalDigits, RoundsTiesAndNearTiesAtTheSeventeenthDigit) {
  // With an odd significand and shift s the expansion ends in 5. Shifts 13 to 24 give
  // expansions of exactly 17 digits there (halfway cases); longer shifts give 18 to 30 digits,
  // a tenth of them with 5 as the 17th digit followed by more digits.
  std::vector<std::uint32_t> patterns;
  std::vector<std::string> mismatches;
  for (int shift = 13; shift <= 40; ++shift) {
    Unsigned128 power = 1;
    for (int i = 0; i < shift; ++i) power = power * 5;
    // The smallest significand whose expansion has 17 digits, where that is below 2^24.
    const auto lowest17 =
        static_cast<std::uint32_t>(((Unsigned128(10'000'000'000'000'000ULL) + power - 1) / power).low());
    for (const std::uint32_t start : {std::max(lowest17, 1U) | 1U, 0x00800001U, 0x00BFFF01U, 0x00FFFC01U}) {
      for (std::uint32_t significand = start; significand < start + 1024 && significand < 0x01000000U;
           significand += 2) {
        const float value = std::ldexp(static_cast<float>(significand), -shift);
        const DecimalDigits expected = digitsOfScaledWhole(significand, shift);
        const DecimalDigits got = toDecimalDigits(value);
        if (!sameDigits(got, expected) && mismatches.size() < 10) {
          mismatches.push_back(std::to_string(significand) + "*2^-" + std::to_string(shift) + ": " + describe(got) +
                               " instead of " + describe(expected));
        }
        patterns.push_back(std::bit_cast<std::uint32_t>(value));
      }
    }
  }
  std::string report;
  for (const std::string& line : mismatches) report += line + "\n";
  EXPECT_TRUE(mismatches.empty()) << report;
  expectSameAsPrintf(patterns, "ties");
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
