#include "console/decimal_scaling.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "support/emulated_target.h"

namespace tavir::console {
namespace {

// Up to 10^27 the powers of ten are exact in long double, so one multiply or
// divide is the correctly rounded product or quotient.
TEST(DecimalScaling, MatchesOneExactOperationWhereThePowerIsExact) {
  std::array<long double, 28> powers{};
  powers[0] = 1.0L;
  for (std::size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 10.0L;

  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::uint64_t> digits(1, 9999999999999999999U);
  std::uniform_int_distribution<int> length(1, 19);
  for (int trial = 0; trial < 2000; ++trial) {
    std::uint64_t significand = digits(random);
    // Short digit strings too, where the product is often exact.
    for (int keep = length(random); keep < 19 && significand >= 10; ++keep) significand /= 10;
    for (int exponent = -27; exponent <= 27; ++exponent) {
      const long double expected = exponent >= 0 ? static_cast<long double>(significand) * powers[exponent]
                                                 : static_cast<long double>(significand) / powers[-exponent];
      ASSERT_EQ(decimalToExtended(significand, exponent), expected) << significand << "E" << exponent;
    }
  }
}

// Beyond that, against the compiler's correctly rounded long double literals.
TEST(DecimalScaling, LargePowersAreRoundedOnce) {
  struct Case {
    std::uint64_t digits;
    int exponent;
    long double expected;
  };
  const Case cases[] = {
      {1, 28, 1e28L},
      {1, 38, 1e38L},
      {34028235, 31, 34028235e31L},
      {9999999999999999999U, 38, 9999999999999999999e38L},
      {1234567890123456789U, 300, 1234567890123456789e300L},
      {1, -28, 1e-28L},
      {1, -45, 1e-45L},
      {14012984643248170709U, -64, 14012984643248170709e-64L},
      {9999999999999999999U, -65, 9999999999999999999e-65L},
      {7099548280239104669U, -19, 7099548280239104669e-19L},
      {1, -350, 1e-350L},
      {9999999999999999999U, 350, 9999999999999999999e350L},
      {0, 350, 0.0L},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimalToExtended(c.digits, c.exponent), c.expected) << c.digits << "E" << c.exponent;
  }
}

// Out at the ends of the long double range: nothing above it, while below it
// the result fades through the denormals to zero and is still a result.
TEST(DecimalScaling, EndsOfTheLongDoubleRange) {
  if (!tavir::testing::longDoubleIsX87) GTEST_SKIP() << tavir::testing::notX87Reason;
  using Limits = std::numeric_limits<long double>;
  struct Case {
    std::uint64_t digits;
    long exponent;
    std::optional<long double> expected;
  };
  const Case cases[] = {
      // The largest long double is 1.18973149535723176502...E4932; more than
      // half a unit above it rounds to infinity.
      {1189731495357231765, 4914, Limits::max()},
      {1189731495357231766, 4914, std::nullopt},
      {1, 4933, std::nullopt},
      {9999999999999999999U, 100255, std::nullopt},
      {1, -4940, 1e-4940L},
      // The smallest denormal is 3.645...E-4951; below half of it, zero.
      {2, -4951, Limits::denorm_min()},
      {1, -4951, 0.0L},
      {1, -100255, 0.0L},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimalToExtended(c.digits, c.exponent), c.expected) << c.digits << "E" << c.exponent;
  }
}

}  // namespace
}  // namespace tavir::console
