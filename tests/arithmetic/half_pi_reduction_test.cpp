#include "arithmetic/half_pi_reduction.h"

#include <gtest/gtest.h>

#include "arithmetic/large_argument_reduction.h"

namespace tavir::arithmetic {
namespace {

TEST(HalfPiReduction, TheMediumRange) {
  EXPECT_TRUE(inMediumRange(0));
  EXPECT_TRUE(inMediumRange(-63));
  EXPECT_TRUE(inMediumRange(ExtendedFloat(64) - ExtendedFloat(1) / 1048576));
  EXPECT_FALSE(inMediumRange(64));
  EXPECT_FALSE(inMediumRange(-64));
}

// The quadrant (n modulo 4, n the nearest multiple with x's sign) and a
// reduced value within pi/4 that the rest leaves as it is; both reductions
// agree where both apply, and the large one keeps to its quadrants beyond.
TEST(HalfPiReduction, QuadrantAndReducedValue) {
  struct Case {
    int x;
    unsigned quadrant;
  };
  const Case cases[] = {{1, 1},   {-1, 3}, {3, 2},   {5, 3},  {7, 0},   {13, 0},
                        {-13, 0}, {20, 1}, {-20, 3}, {63, 0}, {-50, 0}, {100, 0}};
  const ExtendedFloat quarterPi = ExtendedFloat(7853981) / 10000000;  // a hair below
  for (const Case& c : cases) {
    const ExtendedFloat x = c.x;
    const ReducedAngle large = reduceLargeByHalfPi(x);
    EXPECT_EQ(large.quadrant, c.quadrant) << c.x;
    EXPECT_TRUE(absoluteValue(large.high) < quarterPi) << c.x;
    EXPECT_TRUE(large.high + large.low == large.high) << c.x;
    if (!inMediumRange(x)) continue;
    const ReducedAngle medium = reduceByHalfPi(x);
    EXPECT_EQ(medium.quadrant, c.quadrant) << c.x;
    EXPECT_EQ(wordsOf(medium.high), wordsOf(large.high)) << c.x;
  }
}

}  // namespace
}  // namespace tavir::arithmetic
