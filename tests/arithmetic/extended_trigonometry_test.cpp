#include "arithmetic/extended_trigonometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "arithmetic/extended_float.h"
#include "arithmetic/trigonometric_tables.h"
#include "support/emulated_target.h"
#include "support/program_runner.h"

namespace tavir::arithmetic {
namespace {

bool negativeSign(ExtendedFloat x) { return (wordsOf(x).signAndExponent & 0x8000u) != 0; }

TEST(ExtendedTrigonometry, ZerosKeepTheirSign) {
  for (const ExtendedFloat zero : {ExtendedFloat(0), -ExtendedFloat(0)}) {
    const bool negative = negativeSign(zero);
    EXPECT_EQ(wordsOf(sine(zero)), wordsOf(zero));
    EXPECT_EQ(wordsOf(tangent(zero)), wordsOf(zero));
    EXPECT_EQ(wordsOf(arcTangent(zero)), wordsOf(zero));
    EXPECT_EQ(negativeSign(sineAndCosine(zero).sine), negative);
    EXPECT_TRUE(cosine(zero) == 1);
    EXPECT_TRUE(sineAndCosine(zero).cosine == 1);
  }
}

TEST(ExtendedTrigonometry, NonFiniteArguments) {
  const ExtendedFloat infinity = extendedFromWords({0x7FFF, 0x8000000000000000u});
  const ExtendedFloat halfPi = extendedFromWords(trigonometricTables::halfPi[0]);
  for (const ExtendedFloat x : {infinity, -infinity, infinity - infinity}) {
    EXPECT_TRUE(isNaN(sine(x)));
    EXPECT_TRUE(isNaN(cosine(x)));
    EXPECT_TRUE(isNaN(tangent(x)));
    EXPECT_TRUE(isNaN(sineAndCosine(x).sine));
  }
  EXPECT_TRUE(arcTangent(infinity) == halfPi);
  EXPECT_TRUE(arcTangent(-infinity) == -halfPi);
  EXPECT_TRUE(isNaN(arcTangent(infinity - infinity)));
}

// Beyond the floats the proof goes through, up to the type's largest
// exponent: the large-argument reduction's window of 2/pi must still give a
// sine and a cosine that agree with each other, and the one-function forms
// must agree with the two-function one.
TEST(ExtendedTrigonometry, HugeArgumentsStayConsistent) {
  std::mt19937_64 random(21);
  const ExtendedFloat one = 1;
  for (int biased = 16383 + 64; biased <= 0x7FFE; biased += 97) {
    const ExtendedFloat x = extendedFromWords(
        {static_cast<std::uint16_t>(biased), static_cast<std::uint64_t>(random() | 0x8000000000000000u)});
    const SineAndCosine both = sineAndCosine(x);
    const ExtendedFloat sumOfSquares = both.sine * both.sine + both.cosine * both.cosine;
    EXPECT_TRUE(absoluteValue(sumOfSquares - one) < one / 1000000000 / 1000000000) << biased;
    EXPECT_EQ(wordsOf(sine(x)), wordsOf(both.sine)) << biased;
    EXPECT_EQ(wordsOf(cosine(x)), wordsOf(both.cosine)) << biased;
    EXPECT_EQ(wordsOf(sine(-x)), wordsOf(-both.sine)) << biased;
  }
}

// The proof program on a sample, the same every run: every result within an
// ulp of MPFR's correctly rounded one, every reduction exact.
TEST(ExtendedTrigonometry, SampledProofFindsNoFailure) {
  if (tavir::testing::underEmulator) GTEST_SKIP() << tavir::testing::noTrigonometryProofReason;
  int status = -1;  // stays so if the program can't be run
  const std::string output =
      tavir::testing::runShell(std::string(TAVIR_BUILD_DIR) + "/trigonometry_proof --count 100000 --seed 5 --threads 2",
                               &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("sin: 30"), std::string::npos) << output;
  EXPECT_NE(output.find("failures 0;"), std::string::npos) << output;
}

// The proof fails when a result is two ulps off, or a reduction one.
TEST(ExtendedTrigonometry, SampledProofFailsOnBrokenResults) {
  if (tavir::testing::underEmulator) GTEST_SKIP() << tavir::testing::noTrigonometryProofReason;
  int status = -1;
  const std::string output = tavir::testing::runShell(
      std::string(TAVIR_BUILD_DIR) + "/trigonometry_proof --count 20000 --seed 5 --threads 2 --broken", &status);
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("sin("), std::string::npos) << output;
  EXPECT_EQ(output.find("failures 0;"), std::string::npos) << output;
}

}  // namespace
}  // namespace tavir::arithmetic
