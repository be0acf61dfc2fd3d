/*
 * Checks exactRemainder bit for bit, first on chosen dividends over 360 and then on a million
 * random pairs, with std::fmod as the reference.
 */
#include "arithmetic/float_remainder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace tavir::arithmetic {
namespace {

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(FloatRemainder, FullCircles) {
  struct Case {
    float x, remainder;
  };
  const Case cases[] = {
      {725.0f, 5.0f},
      {-725.0f, -5.0f},
      {360.0f, 0.0f},
      {-360.0f, -0.0f},
      {359.99997f, 359.99997f},
      {0x1p-149f, 0x1p-149f},
      {-0.0f, -0.0f},
      {720.5f, 0.5f},
      {0x1p127f, std::fmod(0x1p127f, 360.0f)},
      {3.4028235e38f, std::fmod(3.4028235e38f, 360.0f)},
  };
  // Bits are compared because -0 == +0 as values: -360 must leave 0x80000000, a zero with the
  // dividend's sign.
  for (const Case& c : cases) EXPECT_EQ(bitsOf(exactRemainder(c.x, 360.0f)), bitsOf(c.remainder)) << c.x;
}

// The C library's fmod is exact too: the two must agree on every pattern,
// divisors tiny and subnormal included.
TEST(FloatRemainder, AgreesWithTheExactRemainderEverywhere) {
  std::mt19937 random(360);
  int compared = 0;
  while (compared < 1000000) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    const float y = compared % 2 == 0 ? 360.0f : std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // A skipped pair leaves the count alone, so its parity still alternates the divisors and half
    // of the compared pairs divide by 360.
    if (!std::isfinite(x) || !std::isfinite(y) || y == 0) continue;
    ++compared;
    ASSERT_EQ(bitsOf(exactRemainder(x, y)), bitsOf(std::fmod(x, y))) << x << " " << y;
  }
}

}  // namespace
}  // namespace tavir::arithmetic
