#include "arithmetic/extended_trigonometry.h"

#include <array>
#include <cstddef>

#include "arithmetic/exact_product.h"
#include "arithmetic/half_pi_reduction.h"
#include "arithmetic/large_argument_reduction.h"
#include "arithmetic/reduced_angle.h"
#include "arithmetic/trigonometric_tables.h"

namespace tavir::arithmetic {
namespace {

namespace tables = trigonometricTables;
using E = ExtendedFloat;

template <std::size_t count>
std::array<E, count> valuesOf(const ExtendedWords (&words)[count]) {
  std::array<E, count> values{};
  for (std::size_t i = 0; i < count; ++i) values[i] = extendedFromWords(words[i]);
  return values;
}

// p[0] + p[1] z + p[2] z^2 + ...
template <std::size_t count>
E polynomial(const std::array<E, count>& p, E z) {
  E sum = p[count - 1];
  for (std::size_t i = count - 1; i-- > 0;) sum = sum * z + p[i];
  return sum;
}

const auto sineNearZero = valuesOf(tables::sineNearZero);
const auto cosineNearZero = valuesOf(tables::cosineNearZero);
const auto sineOfStep = valuesOf(tables::sineOfStep);
const auto cosineOfStepLessOne = valuesOf(tables::cosineOfStepLessOne);
const auto arcTangentNearZero = valuesOf(tables::arcTangentNearZero);
const auto arcTangentOfStep = valuesOf(tables::arcTangentOfStep);
const E halfPiHigh = extendedFromWords(tables::halfPi[0]);
const E halfPiLow = extendedFromWords(tables::halfPi[1]);
// Adding and taking away 1.5 * 2^63 rounds to the nearest integer.
const E roundingShifter = extendedFromWords({0x403E, 0xC000000000000000u});
const E oneEighth = E(1) / 8;
const E half = E(1) / 2;
const E threeQuarters = E(3) / 4;

// A table's row for an index that exact arithmetic keeps in range. The
// index is held to the table all the same: arithmetic that isn't the type's
// (an emulator working long double in double precision, as valgrind does)
// then gives a wrong value, never a read outside the table.
template <class Row, std::size_t rows>
const Row& rowAt(const Row (&table)[rows], unsigned index) {
  return table[index < rows ? index : rows - 1];
}

// The tables' values are read from their words where they are used: held
// as values too, they would add pages to the program's resident set.
struct Step {
  E sineHigh, sineLow, cosineHigh, cosineLow;
};
Step sineAndCosineAtStep(unsigned j) {
  const auto& w = rowAt(tables::sineAndCosineAtStep, j - tables::firstSineStep);
  return Step{extendedFromWords(w[0]), extendedFromWords(w[1]), extendedFromWords(w[2]), extendedFromWords(w[3])};
}

ExtendedPair pairAt(const ExtendedWords (&words)[2]) {
  return ExtendedPair{extendedFromWords(words[0]), extendedFromWords(words[1])};
}

// The nearest integer to a non-negative x below 2^62, as the type and as a
// number: the shifted sum's low significand bits are that integer.
struct Rounded {
  E value;
  unsigned index;
};
Rounded nearestInteger(E x) {
  const E shifted = x + roundingShifter;
  return Rounded{shifted - roundingShifter, static_cast<unsigned>(wordsOf(shifted).significand & 0xFFFFu)};
}

// The sine and cosine of r = high + low, |high| <= pi/4 and |low| at most
// an ulp of it, as unevaluated pairs whose sum is within 2^-66 of the exact
// value relative to it; only those asked for are worked out.
struct Pairs {
  ExtendedPair sine;
  ExtendedPair cosine;
};

template <bool withSine, bool withCosine>
Pairs sineAndCosineOfReduced(E high, E low) {
  const bool negative = high < 0;
  const E y = negative ? -high : high;
  const E tail = negative ? -low : low;
  Pairs pairs{};
  if (y < oneEighth) {
    // sin y = y + y^3 S(y^2), cos y = 1 - y^2/2 + y^4 C(y^2), |y| <= 1/8:
    // polynomial errors below 2^-77 and 2^-74 (relative); the tail adds
    // tail * cos y and takes tail * sin y, each to far below an ulp.
    const E z = y * y;
    if constexpr (withSine) pairs.sine = {y, tail + y * z * polynomial(sineNearZero, z)};
    if constexpr (withCosine) pairs.cosine = {1, z * (z * polynomial(cosineNearZero, z) - half) - tail * y};
  } else {
    // y = j/64 + t, |t| <= 1/128, j from 8: sin and cos of j/64 from the
    // table (high and rest), of t from short polynomials (errors below
    // 2^-81 relative and 2^-77 absolute); t is exact, and the sums below
    // stay within 2^-70 of the exact corrections.
    const Rounded j = nearestInteger(y * 64);
    const E t = y - j.value / 64;
    const Step step = sineAndCosineAtStep(j.index);
    const E z = t * t;
    const E sineOfT = t + (tail + t * z * polynomial(sineOfStep, z));
    const E cosineOfTLessOne = z * (z * polynomial(cosineOfStepLessOne, z) - half);
    if constexpr (withSine) {
      pairs.sine = {step.sineHigh, step.sineLow + (step.cosineHigh * sineOfT + step.sineHigh * cosineOfTLessOne)};
    }
    if constexpr (withCosine) {
      pairs.cosine = {step.cosineHigh, step.cosineLow - (step.sineHigh * sineOfT - step.cosineHigh * cosineOfTLessOne)};
    }
  }
  if (negative) pairs.sine = {-pairs.sine.high, -pairs.sine.low};
  return pairs;
}

ReducedAngle reduced(E x) {
  if (absoluteValue(x) < threeQuarters) return ReducedAngle{x, 0, 0};
  if (inMediumRange(x)) return reduceByHalfPi(x);
  return reduceLargeByHalfPi(x);
}

E sumOf(ExtendedPair pair) { return pair.high + pair.low; }
ExtendedPair negated(ExtendedPair pair) { return {-pair.high, -pair.low}; }

// numerator / denominator, each an unevaluated pair: the rounded quotient of
// the high parts, corrected by the remainder (exact in its leading part).
E quotientOf(ExtendedPair numerator, ExtendedPair denominator) {
  const E quotient = numerator.high / denominator.high;
  const ExtendedPair back = exactProduct(quotient, denominator.high);
  const E remainder = ((numerator.high - back.high) - back.low) + (numerator.low - quotient * denominator.low);
  return quotient + remainder / (denominator.high + denominator.low);
}

// The arc tangent of u = j/32 + ..., 1/8 <= u < 4.5, as the table's
// atan(j/32) (high and rest) plus atan t, t = (u - j/32) / (1 + u j/32),
// |t| <= 1/64: u - j/32 is exact and t within about 2^-64 of its size;
// the polynomial's error is below 2^-72 relative.
struct SteppedArcTangent {
  unsigned index;
  E ofStep;  // atan t
};
SteppedArcTangent steppedArcTangent(E u) {
  const Rounded j = nearestInteger(u * 32);
  const E step = j.value / 32;
  const E t = (u - step) / (1 + u * step);
  const E z = t * t;
  return SteppedArcTangent{j.index, t + t * z * polynomial(arcTangentOfStep, z)};
}

// atan u for 0 <= u < 1/8: polynomial error below 2^-75 relative.
E arcTangentNearZeroOf(E u) {
  const E z = u * u;
  return u + u * z * polynomial(arcTangentNearZero, z);
}

}  // namespace

SineAndCosine sineAndCosine(E x) {
  if (!isFinite(x)) return SineAndCosine{x - x, x - x};
  if (x == 0) return SineAndCosine{x, 1};  // keeps the sign of a zero
  const ReducedAngle r = reduced(x);
  const Pairs pairs = sineAndCosineOfReduced<true, true>(r.high, r.low);
  const E s = sumOf(pairs.sine);
  const E c = sumOf(pairs.cosine);
  switch (r.quadrant) {
    case 0: return SineAndCosine{s, c};
    case 1: return SineAndCosine{c, -s};
    case 2: return SineAndCosine{-s, -c};
    default: return SineAndCosine{-c, s};
  }
}

E sine(E x) {
  if (!isFinite(x)) return x - x;
  if (x == 0) return x;  // keeps the sign of a zero
  const ReducedAngle r = reduced(x);
  if ((r.quadrant & 1u) != 0) {
    const E c = sumOf(sineAndCosineOfReduced<false, true>(r.high, r.low).cosine);
    return r.quadrant == 1 ? c : -c;
  }
  const E s = sumOf(sineAndCosineOfReduced<true, false>(r.high, r.low).sine);
  return r.quadrant == 0 ? s : -s;
}

E cosine(E x) {
  if (!isFinite(x)) return x - x;
  const ReducedAngle r = reduced(x);
  if ((r.quadrant & 1u) != 0) {
    const E s = sumOf(sineAndCosineOfReduced<true, false>(r.high, r.low).sine);
    return r.quadrant == 3 ? s : -s;
  }
  const E c = sumOf(sineAndCosineOfReduced<false, true>(r.high, r.low).cosine);
  return r.quadrant == 0 ? c : -c;
}

E tangent(E x) {
  if (!isFinite(x)) return x - x;
  if (x == 0) return x;  // keeps the sign of a zero
  const ReducedAngle r = reduced(x);
  const Pairs pairs = sineAndCosineOfReduced<true, true>(r.high, r.low);
  // Odd quadrants: tan = -cos / sin.
  if ((r.quadrant & 1u) != 0) return quotientOf(negated(pairs.cosine), pairs.sine);
  return quotientOf(pairs.sine, pairs.cosine);
}

E arcTangent(E x) {
  if (isNaN(x) || x == 0) return x;  // a zero keeps its sign
  const bool negative = x < 0;
  const E u = absoluteValue(x);
  E result;
  if (u < oneEighth) {
    result = arcTangentNearZeroOf(u);
  } else if (u < 4) {
    const SteppedArcTangent stepped = steppedArcTangent(u);
    const ExtendedPair step = pairAt(rowAt(tables::arcTangentAtStep, stepped.index - tables::firstArcTangentStep));
    result = step.high + (step.low + stepped.ofStep);
  } else {
    // atan u = pi/2 - atan(1/u); the reciprocal's rounding moves the result
    // by at most 2^-66, against an ulp of 2^-63 there.
    const E reciprocal = 1 / u;
    if (reciprocal < oneEighth) {
      result = halfPiHigh + (halfPiLow - arcTangentNearZeroOf(reciprocal));
    } else {
      const SteppedArcTangent stepped = steppedArcTangent(reciprocal);
      const ExtendedPair step =
          pairAt(rowAt(tables::complementOfArcTangentAtStep, stepped.index - tables::firstArcTangentStep));
      result = step.high + (step.low - stepped.ofStep);
    }
  }
  return negative ? -result : result;
}

}  // namespace tavir::arithmetic
