#pragma once

#include "arithmetic/extended_float.h"
#include "arithmetic/reduced_angle.h"

namespace tavir::arithmetic {

// x minus the nearest multiple of pi/2 for every finite x of 1 or more in
// size, meant for those beyond the medium range (Payne and Hanek): x's 64-bit significand times a
// 256-bit window of 2/pi's bits, in integers, from where x's exponent puts
// the units of the product; the bits of 2/pi above the window only add
// multiples of 4 to n, those below it change the fraction by less than
// 2^-190. The fraction's leading 128 bits, times pi/2 in two parts, give the
// reduced value (tools/trigonometry_proof checks every float against MPFR).
ReducedAngle reduceLargeByHalfPi(ExtendedFloat x);

}  // namespace tavir::arithmetic
