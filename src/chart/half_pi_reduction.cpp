#include "chart/half_pi_reduction.h"

#include <cstdint>
#include <cstring>

namespace tavir::chart {
namespace {

using Wide = long double;

// 2/pi, rounded; it only chooses n, which the exact steps below then use.
constexpr Wide twoOverPi = 0xA.2F9836E4E44152Ap-4L;
// Pi/2 = first + second + third. The first two hold 57 and 55 bits, so that
// n * piece (n < 64) fits a 64-bit significand; the third is the next 64
// bits, rounded. Each literal is its exact stored word.
constexpr Wide halfPiFirst = 0x1.921FB54442D184p0L;
constexpr Wide halfPiSecond = 0x0.69898CC51701B8p-56L;
constexpr Wide halfPiThird = 0x3.9A252049C1114CF9p-116L;
// Adding and taking away 1.5 * 2^63 rounds to the nearest integer.
constexpr Wide roundingShifter = 0x1.8p63L;

}  // namespace

bool inMediumRange(Wide x) {
  const Wide magnitude = x < 0 ? -x : x;
  return magnitude >= 0.5L && magnitude < 64.0L;
}

int reduceByHalfPi(Wide x, Wide* y) {
  const Wide magnitude = x < 0 ? -x : x;
  const Wide shifted = magnitude * twoOverPi + roundingShifter;
  const Wide n = shifted - roundingShifter;

  // Exact: n * first has at most 63 bits, and the difference (below 1 in
  // size, on the grid of 2^-64) has at most 64.
  const Wide afterFirst = magnitude - n * halfPiFirst;
  const Wide secondPart = n * halfPiSecond;  // exact as well

  // afterFirst - secondPart as an unevaluated sum high + low, exactly.
  const Wide high = afterFirst - secondPart;
  const Wide back = high - afterFirst;
  Wide low = (afterFirst - (high - back)) - (secondPart + back);
  low -= n * halfPiThird;

  const Wide reduced = high + low;
  const Wide rest = (high - reduced) + low;
  // n is the low end of the shifted sum's significand (its unit is 1), read
  // from memory: a conversion to int would switch the x87 rounding mode
  // twice, which here cost as much as all of the arithmetic above.
  std::uint64_t significand;
  std::memcpy(&significand, &shifted, sizeof significand);
  const int quadrant = static_cast<int>(significand & 7);
  if (x < 0) {
    y[0] = -reduced;
    y[1] = -rest;
    return -quadrant;
  }
  y[0] = reduced;
  y[1] = rest;
  return quadrant;
}

}  // namespace tavir::chart
