#pragma once

namespace tavir::arithmetic {

// Double-precision estimates of the arc tangent, the sine and the cosine,
// from double operations alone (no library function, no contraction), so
// that every target gives the same bits. They are not the chart's values:
// a step of the chart uses one only to tell, ahead of its extended steps,
// which float their result rounds to, and takes the extended steps wherever
// the estimate leaves that open. Each such use is checked against the
// extended steps over every float it takes (tools/look_angle_estimate_proof).
//
// These two are within about 2^-51 of the exact value, absolutely, and the arc
// tangent of an argument below 1/16 in size within about 2^-51 relatively.

// Any argument but a NaN.
double arcTangentEstimate(double x);

struct SineAndCosineEstimate {
  double sine;
  double cosine;
};
// 0 <= x <= 1.65.
SineAndCosineEstimate sineAndCosineEstimate(double x);

// 0 <= v < 1: within about 2^-51, absolutely.
double arcSineEstimate(double v);

// |x| <= 6.5: within about 2^-50, absolutely.
double cosineEstimate(double x);
// 2^-12 <= x <= 1.45: within about 2^-46 of the exact value, relatively.
double tangentEstimate(double x);

}  // namespace tavir::arithmetic
