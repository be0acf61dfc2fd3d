#include "arithmetic/float_operations.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "arithmetic/extended_float.h"

namespace tavir::arithmetic {
namespace {

// The same bits, or a NaN for a NaN: which NaN a NaN operand gives is the
// compiler's to choose (Clang may turn the extended steps themselves into a
// float operation, which is what they are worth), and no step of the chart
// takes one.
std::uint32_t bitsOf(float value) { return std::isnan(value) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(value); }

void expectAsExtended(float a, float b) {
  EXPECT_EQ(bitsOf(differenceOfFloats(a, b)), bitsOf(roundedToFloat(extendedOf(a) - extendedOf(b))))
      << std::hexfloat << a << " - " << b;
  EXPECT_EQ(bitsOf(productOfFloats(a, b)), bitsOf(roundedToFloat(extendedOf(a) * extendedOf(b))))
      << std::hexfloat << a << " * " << b;
}

// Where a rounding could go wrong: exact ties and near-ties between two
// floats, results at and beyond the overflow, denormal results, signed
// zeros, and operands that are not finite.
TEST(FloatOperations, HardCasesAsTheExtendedType) {
  const float largest = std::numeric_limits<float>::max();
  const float infinity = std::numeric_limits<float>::infinity();
  const float cases[][2] = {
      {1.0f, 0x1p-24f},             // a tie below 1: to the even float, 1
      {1.0f, 0x1.000002p-24f},      // just past the tie
      {1.0f, 0x1p-25f},             // a quarter ulp below 1
      {0x1.000002p0f, 0x1p-24f},    // ties to the even one below
      {0x1.000002p0f, -0x1p-23f},   // exact
      {1.0f, 0x1.fffffep-26f},      // far below the ulp, a double rounding trap
      {0x1p24f, -1.0f},             // a tie above 2^24
      {0x1p24f, -0x1.000002p0f},    // past it
      {largest, -0x1p103f},         // exactly half an ulp above the largest: an infinity
      {largest, -0x1.fffffep102f},  // just below it: the largest
      {largest, -largest},          // far beyond
      {-largest, largest},          //
      {0x1p-126f, 0x1p-149f},       // denormal
      {0x1p-140f, 0x1p-140f},       // a product far below the least denormal: 0
      {0x1.8p-75f, 0x1p-74f},       // a product at a denormal tie
      {0x1.800002p-75f, 0x1p-74f},  //
      {0.0f, 0.0f},                 // signed zeros
      {-0.0f, 0.0f},                //
      {-0.0f, -0.0f},               //
      {5.0f, 5.0f},                 // a difference of 0
      {infinity, infinity},         // not finite: the extended type's NaN
      {infinity, 1.0f},             //
      {std::nanf(""), 1.0f},        //
      {1.0f, -std::nanf("")},       //
      {97.0f, 350.0f},              // as the chart takes them
      {-286.0f, 0.01745f},          //
  };
  for (const auto& c : cases) {
    expectAsExtended(c[0], c[1]);
    expectAsExtended(c[1], c[0]);
  }
}

// Operands of every size and sign, and pairs close to each other, where the
// difference is rounded; a million of each, the same every run.
TEST(FloatOperations, RandomOperandsAsTheExtendedType) {
  std::mt19937_64 random(35);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  std::uniform_int_distribution<int> nearBy(-(1 << 26), 1 << 26);
  for (int i = 0; i < 1000000; ++i) {
    const std::uint32_t a = anyBits(random);
    expectAsExtended(std::bit_cast<float>(a), std::bit_cast<float>(anyBits(random)));
    // A second operand up to 2^26 floats away in size, of either sign: the
    // exponents within a few of each other.
    const std::uint32_t b = (a & 0x7FFFFFFFu) + static_cast<std::uint32_t>(nearBy(random));
    expectAsExtended(std::bit_cast<float>(a),
                     std::bit_cast<float>((b & 0x7FFFFFFFu) | (anyBits(random) & 0x80000000u)));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace tavir::arithmetic
