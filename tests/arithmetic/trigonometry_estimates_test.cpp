#include "arithmetic/trigonometry_estimates.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "arithmetic/extended_float.h"
#include "arithmetic/extended_to_double.h"
#include "arithmetic/extended_trigonometry.h"

namespace tavir::arithmetic {
namespace {

// A double as the extended type, exactly: zeros and normal doubles, which
// are all these tests take.
ExtendedFloat extendedOfDouble(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto sign = static_cast<std::uint16_t>((bits >> 48) & 0x8000u);
  const auto exponent = static_cast<std::uint16_t>((bits >> 52) & 0x7FFu);
  if (exponent == 0) return extendedFromWords({sign, 0});
  const std::uint64_t significand = (std::uint64_t{1} << 63) | ((bits & ((std::uint64_t{1} << 52) - 1)) << 11);
  return extendedFromWords({static_cast<std::uint16_t>(sign | (exponent - 1023 + 16383)), significand});
}

// The extended functions, within an ulp of the exact values (their own
// proof), rounded to a double: within 2^-53 of them relatively.
double extendedArcTangent(double x) { return *roundedToDouble(arcTangent(extendedOfDouble(x))); }
double extendedSine(double x) { return *roundedToDouble(sine(extendedOfDouble(x))); }
double extendedCosine(double x) { return *roundedToDouble(cosine(extendedOfDouble(x))); }

// The bounds the look angles' margins are made from: 2^-51 absolutely, and
// for an arc tangent below 1/16 relatively as well.
constexpr double bound = 0x1p-51;

void expectArcTangentWithinBound(double x) {
  const double estimate = arcTangentEstimate(x);
  const double expected = extendedArcTangent(x);
  const double allowed = std::fabs(x) < 1.0 / 16 ? bound * std::fabs(expected) : bound;
  EXPECT_LE(std::fabs(estimate - expected), allowed)
      << std::hexfloat << x << ": " << estimate << " against " << expected;
}

// Every step of the table, the points halfway between steps (where the
// reduced argument is largest), both sides of the reciprocal's switch at 4,
// and arguments up to 2^40 and down to 2^-40 at random.
TEST(TrigonometryEstimates, ArcTangentWithinItsBound) {
  for (int j = 0; j <= 40; ++j) {
    expectArcTangentWithinBound(j / 8.0);
    expectArcTangentWithinBound(j / 8.0 + 1.0 / 16);
    expectArcTangentWithinBound(-(j / 8.0 + 1.0 / 16));
  }
  expectArcTangentWithinBound(std::nextafter(4.0, 0.0));
  expectArcTangentWithinBound(std::nextafter(4.0, 5.0));
  std::mt19937_64 random(35);
  std::uniform_real_distribution<double> exponent(-40, 40);
  for (int i = 0; i < 20000; ++i) expectArcTangentWithinBound(std::exp2(exponent(random)));
  EXPECT_EQ(arcTangentEstimate(0.0), 0.0);
  EXPECT_LE(std::fabs(arcTangentEstimate(INFINITY) - 0x1.921fb54442d18p0), 0.0);
}

// The arc sine as the look angles form it in the extended type: the arc
// tangent of v / sqrt(1 - v^2), for a float v. Across the table's steps,
// both sides of the switch at 1/sqrt 2, and near 1, where it is steepest.
TEST(TrigonometryEstimates, ArcSineWithinItsBound) {
  auto expectWithinBound = [](float v) {
    const ExtendedFloat wide = v;
    const double expected = *roundedToDouble(arcTangent(wide / squareRoot(1 - wide * wide)));
    EXPECT_LE(std::fabs(arcSineEstimate(v) - expected), bound) << std::hexfloat << v;
  };
  for (int j = 0; j <= 31; ++j) {
    expectWithinBound(static_cast<float>(j) / 32);
    expectWithinBound((static_cast<float>(j) + 0.5f) / 32);
  }
  for (const float v : {0x1p-12f, 0.7071f, 0.7072f, 0.7073f, 0.99f, 0x1.fffffep-1f, 0x1.fffffcp-1f}) {
    expectWithinBound(v);
  }
  std::mt19937_64 random(35);
  std::uniform_real_distribution<float> argument(0, 1);
  for (int i = 0; i < 20000; ++i) expectWithinBound(argument(random));
}

TEST(TrigonometryEstimates, SineAndCosineWithinTheirBound) {
  std::mt19937_64 random(35);
  std::uniform_real_distribution<double> argument(0, 1.65);
  auto expectWithinBound = [](double x) {
    const SineAndCosineEstimate both = sineAndCosineEstimate(x);
    EXPECT_LE(std::fabs(both.sine - extendedSine(x)), bound) << std::hexfloat << x;
    EXPECT_LE(std::fabs(both.cosine - extendedCosine(x)), bound) << std::hexfloat << x;
  };
  for (int j = 0; j <= 26; ++j) {
    expectWithinBound(j / 16.0);
    if (j < 26) expectWithinBound(j / 16.0 + 1.0 / 32);
  }
  expectWithinBound(1.65);
  for (int i = 0; i < 20000; ++i) expectWithinBound(argument(random));
}

}  // namespace
}  // namespace tavir::arithmetic
