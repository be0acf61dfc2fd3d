#pragma once

namespace tavir::chart {

// The arguments for which reduceByHalfPi stands in for the C library's own
// reduction of long double arguments: 0.5 <= |x| < 64.
bool inMediumRange(long double x);

// x minus the nearest multiple n of pi/2, as the C library's sine, cosine and
// tangent kernels take it: y[0] the reduced value rounded to long double,
// y[1] what is left of it, and n modulo 8 with the sign of x. For x in the
// medium range only. Pi/2 is taken in three pieces (Cody and Waite), the
// first two short enough that their products with n are exact, so that the
// reduced value is good to about 128 bits where the library's full
// multi-precision reduction takes some thousand instructions a call.
int reduceByHalfPi(long double x, long double* y);

}  // namespace tavir::chart
