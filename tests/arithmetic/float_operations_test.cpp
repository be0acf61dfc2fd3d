#include "arithmetic/float_operations.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "arithmetic/extended_float.h"
#include "arithmetic/soft_extended_float.h"

namespace tavir::arithmetic {
namespace {

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// Against the software form of the extended type, which gives the x87's
// results to the bit whatever the compiler makes of the hardware's, and
// against the build's own type but for NaNs (Clang may fold a rounded
// extended difference into a float one, whose NaNs follow other rules).
void expectAsExtended(float a, float b) {
  const SoftExtendedFloat softA = a;
  const SoftExtendedFloat softB = b;
  const float difference = differenceOfFloats(a, b);
  const float product = productOfFloats(a, b);
  EXPECT_EQ(bitsOf(difference), bitsOf(softRoundedToFloat(softA - softB))) << std::hexfloat << a << " - " << b;
  EXPECT_EQ(bitsOf(product), bitsOf(softRoundedToFloat(softA * softB))) << std::hexfloat << a << " * " << b;
  if (!std::isnan(difference)) {
    EXPECT_EQ(bitsOf(difference), bitsOf(roundedToFloat(extendedOf(a) - extendedOf(b))))
        << std::hexfloat << a << " - " << b;
  }
  if (!std::isnan(product)) {
    EXPECT_EQ(bitsOf(product), bitsOf(roundedToFloat(extendedOf(a) * extendedOf(b))))
        << std::hexfloat << a << " * " << b;
  }
}

// Where a rounding could go wrong: exact ties and near-ties between two
// floats, results at and beyond the overflow, denormal results, signed
// zeros, and operands that are not finite.
TEST(FloatOperations, HardCasesAsTheExtendedType) {
  const float largest = std::numeric_limits<float>::max();
  const float infinity = std::numeric_limits<float>::infinity();
  const float cases[][2] = {
      {1.0f, 0x1p-24f},                                    // a tie below 1: to the even float, 1
      {1.0f, 0x1.000002p-24f},                             // just past the tie
      {1.0f, 0x1p-25f},                                    // a quarter ulp below 1
      {0x1.000002p0f, 0x1p-24f},                           // ties to the even one below
      {0x1.000002p0f, -0x1p-23f},                          // exact
      {1.0f, 0x1.fffffep-26f},                             // far below the ulp, a double rounding trap
      {0x1p24f, -1.0f},                                    // a tie above 2^24
      {0x1p24f, -0x1.000002p0f},                           // past it
      {largest, -0x1p103f},                                // exactly half an ulp above the largest: an infinity
      {largest, -0x1.fffffep102f},                         // just below it: the largest
      {largest, -largest},                                 // far beyond
      {-largest, largest},                                 //
      {0x1p-126f, 0x1p-149f},                              // denormal
      {0x1p-140f, 0x1p-140f},                              // a product far below the least denormal: 0
      {0x1.8p-75f, 0x1p-74f},                              // a product at a denormal tie
      {0x1.800002p-75f, 0x1p-74f},                         //
      {0.0f, 0.0f},                                        // signed zeros
      {-0.0f, 0.0f},                                       //
      {-0.0f, -0.0f},                                      //
      {5.0f, 5.0f},                                        // a difference of 0
      {infinity, infinity},                                // not finite: the x87's NaN
      {infinity, -infinity},                               //
      {infinity, 1.0f},                                    //
      {-infinity, 0.0f},                                   // an infinity times zero: the default NaN
      {-infinity, -2.0f},                                  //
      {std::nanf(""), 1.0f},                               //
      {1.0f, -std::nanf("")},                              //
      {std::nanf(""), -std::nanf("")},                     // alike but for the sign
      {std::bit_cast<float>(0x7F800001u), std::nanf("")},  // a signalling NaN, quieted
      {std::bit_cast<float>(0xFFC00005u), std::bit_cast<float>(0x7FC00003u)},  // the larger payload
      {97.0f, 350.0f},                                                         // as the chart takes them
      {-286.0f, 0.01745f},                                                     //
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
