#include "arithmetic/half_pi_reduction.h"

#include "arithmetic/trigonometric_tables.h"

namespace tavir::arithmetic {
namespace {

namespace tables = trigonometricTables;

// 2/pi, rounded; it only chooses n, which the exact steps below then use.
const ExtendedFloat twoOverPi = extendedFromWords(tables::twoOverPi);
// Pi/2 = first + second + third. The first two hold 57 and 55 bits, so that
// n * piece (n < 64) fits a 64-bit significand; the third is the next 64
// bits, rounded.
const ExtendedFloat halfPiFirst = extendedFromWords(tables::halfPiPieces[0]);
const ExtendedFloat halfPiSecond = extendedFromWords(tables::halfPiPieces[1]);
const ExtendedFloat halfPiThird = extendedFromWords(tables::halfPiPieces[2]);
// Adding and taking away 1.5 * 2^63 rounds to the nearest integer.
const ExtendedFloat roundingShifter = extendedFromWords({0x403E, 0xC000000000000000u});

}  // namespace

bool inMediumRange(ExtendedFloat x) { return absoluteValue(x) < 64; }

ReducedAngle reduceByHalfPi(ExtendedFloat x) {
  const ExtendedFloat magnitude = absoluteValue(x);
  const ExtendedFloat shifted = magnitude * twoOverPi + roundingShifter;
  const ExtendedFloat n = shifted - roundingShifter;

  // Exact: n * first has at most 63 bits, and the difference (below 1 in
  // size where n > 0, on the grid of 2^-64) has at most 64.
  const ExtendedFloat afterFirst = magnitude - n * halfPiFirst;
  const ExtendedFloat secondPart = n * halfPiSecond;  // exact as well

  // afterFirst - secondPart as an unevaluated sum high + low, exactly.
  const ExtendedFloat high = afterFirst - secondPart;
  const ExtendedFloat back = high - afterFirst;
  ExtendedFloat low = (afterFirst - (high - back)) - (secondPart + back);
  low = low - n * halfPiThird;

  const ExtendedFloat reduced = high + low;
  const ExtendedFloat rest = (high - reduced) + low;
  // n is the low end of the shifted sum's significand (its unit is 1).
  const auto quadrant = static_cast<unsigned>(wordsOf(shifted).significand & 3u);
  if (x < 0) return ReducedAngle{-reduced, -rest, (4u - quadrant) & 3u};
  return ReducedAngle{reduced, rest, quadrant};
}

}  // namespace tavir::arithmetic
