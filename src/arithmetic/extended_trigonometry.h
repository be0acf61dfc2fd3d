#pragma once

#include "arithmetic/extended_float.h"

namespace tavir::arithmetic {

// Sine, cosine, tangent and arc tangent of the extended type, from its own
// operations alone, so that every target gives the same bits. Each is within
// one unit in the last place of the exact value for every finite argument,
// and is the correctly rounded value almost always (tools/trigonometry_proof
// measures them against MPFR); a NaN or an infinite argument of a sine, a
// cosine or a tangent gives a NaN, and a sign of zero stays as the
// C library's functions keep it.
ExtendedFloat sine(ExtendedFloat x);
ExtendedFloat cosine(ExtendedFloat x);
ExtendedFloat tangent(ExtendedFloat x);
ExtendedFloat arcTangent(ExtendedFloat x);

// Both from one reduction of the argument.
struct SineAndCosine {
  ExtendedFloat sine;
  ExtendedFloat cosine;
};
SineAndCosine sineAndCosine(ExtendedFloat x);

}  // namespace tavir::arithmetic
