/*
 * Checks which arguments count as medium range, and what reducing by multiples of pi/2 returns:
 * the multiple n, and the remainder as the pair y[0], y[1].
 */
#include "chart/half_pi_reduction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavir::chart {
namespace {

// The magnitude decides, not the sign; 0.5 is inside and 64 outside.
TEST(HalfPiReduction, TheMediumRange) {
  EXPECT_FALSE(inMediumRange(0.4999999999999999999L));
  EXPECT_TRUE(inMediumRange(0.5L));
  EXPECT_TRUE(inMediumRange(-0.5L));
  EXPECT_TRUE(inMediumRange(63.999999999999999L));
  EXPECT_FALSE(inMediumRange(64.0L));
  EXPECT_FALSE(inMediumRange(-64.0L));
}

// n modulo 8 with the sign of x, and a reduced value within pi/4.
TEST(HalfPiReduction, QuadrantAndReducedValue) {
  struct Case {
    long double x;
    int n;
  };
  // For 20.0, x / (pi/2) is about 12.73, the nearest integer is 13, and 13 modulo 8 gives 5.
  const Case cases[] = {{0.5L, 0},  {1.0L, 1},   {-1.0L, -1}, {3.0L, 2},  {5.0L, 3},   {7.0L, 4},
                        {13.0L, 0}, {-13.0L, 0}, {20.0L, 5},  {63.5L, 0}, {-50.0L, -0}};
  for (const Case& c : cases) {
    long double y[2];
    EXPECT_EQ(reduceByHalfPi(c.x, y), c.n) << static_cast<double>(c.x);
    EXPECT_LE(fabsl(y[0]), 0.7853981633974483097L);
    // y[1] is a correction too small to change y[0] when added.
    EXPECT_EQ(y[0] + y[1], y[0]);
  }
}

}  // namespace
}  // namespace tavir::chart
