#include "arithmetic/extended_to_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace tavir::arithmetic {
namespace {

std::optional<std::uint64_t> bitsOf(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return std::bit_cast<std::uint64_t>(*value);
}

constexpr std::optional<std::uint64_t> overflow = std::nullopt;

// A double keeps the top 53 of the 64 significand bits: the lowest 11 decide
// the rounding, 0x400 being the tie.
TEST(RoundedToDouble, HardCases) {
  struct Case {
    ExtendedWords from;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {{0x3FFF, 0x8000000000000000}, 0x3FF0000000000000},
      {{0x3FFF, 0x8000000000000400}, 0x3FF0000000000000},  // tie, to the even one below
      {{0x3FFF, 0x8000000000000C00}, 0x3FF0000000000002},  // tie, to the even one above
      {{0x3FFF, 0x8000000000000401}, 0x3FF0000000000001},
      {{0x3FFF, 0x80000000000007FF}, 0x3FF0000000000001},
      {{0x3FFF, 0xFFFFFFFFFFFFFC00}, 0x4000000000000000},  // carried into the next binade
      {{0xBFFF, 0x8000000000000000}, 0xBFF0000000000000},
      // The largest double, and the overflow from half a unit above it on.
      {{0x43FE, 0xFFFFFFFFFFFFF800}, 0x7FEFFFFFFFFFFFFF},
      {{0x43FE, 0xFFFFFFFFFFFFFBFF}, 0x7FEFFFFFFFFFFFFF},
      {{0x43FE, 0xFFFFFFFFFFFFFC00}, overflow},
      {{0xC3FE, 0xFFFFFFFFFFFFFC00}, overflow},
      {{0x7FFE, 0xFFFFFFFFFFFFFFFF}, overflow},
      {{0x7FFF, 0x8000000000000000}, overflow},  // infinity
      {{0x7FFF, 0xC000000000000000}, overflow},  // NaN
      // The lowest normal binade and the denormals: 2^-1022; the largest
      // denormal's tie with it; 2^-1074; the ties between zero and one unit
      // and between one and two; the extended denormals.
      {{0x3C01, 0x8000000000000000}, 0x0010000000000000},
      {{0x3C00, 0xFFFFFFFFFFFFF800}, 0x0010000000000000},
      {{0x3C00, 0xFFFFFFFFFFFFF000}, 0x000FFFFFFFFFFFFF},
      {{0x3BCD, 0x8000000000000000}, 0x0000000000000001},
      {{0x3BCC, 0x8000000000000000}, 0x0000000000000000},
      {{0x3BCC, 0x8000000000000001}, 0x0000000000000001},
      {{0x3BCD, 0xC000000000000000}, 0x0000000000000002},
      {{0xBBCC, 0x8000000000000000}, 0x8000000000000000},
      {{0x0000, 0x0000000000000001}, 0x0000000000000000},
      {{0x8000, 0x0000000000000000}, 0x8000000000000000},
  };
  for (const Case& c : cases) {
    char trace[40];
    std::snprintf(trace, sizeof trace, "%04X:%016llX", c.from.signAndExponent,
                  static_cast<unsigned long long>(c.from.significand));
    SCOPED_TRACE(trace);
    EXPECT_EQ(bitsOf(roundedToDouble(extendedFromWords(c.from))), c.expected);
  }
}

}  // namespace
}  // namespace tavir::arithmetic
