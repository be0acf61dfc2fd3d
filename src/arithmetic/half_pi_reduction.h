#pragma once

#include "arithmetic/extended_float.h"
#include "arithmetic/reduced_angle.h"

namespace tavir::arithmetic {

// The arguments reduceByHalfPi takes: |x| < 64.
bool inMediumRange(ExtendedFloat x);

// x minus the nearest multiple of pi/2, for x in the medium range. Pi/2 is
// taken in three pieces (Cody and Waite), the first two short enough that
// their products with n are exact, so that the reduced value is good to far
// more than the type's 64 bits at a few operations a call
// (tools/trigonometry_proof checks it against MPFR).
ReducedAngle reduceByHalfPi(ExtendedFloat x);

}  // namespace tavir::arithmetic
