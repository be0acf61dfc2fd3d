#pragma once

#include "arithmetic/extended_float.h"

namespace tavir::arithmetic {

// x = n * pi/2 + high + low, |high| <= pi/4 (a hair beyond at the quadrants'
// edges), high the reduced value rounded to the type and low what is left of
// it; quadrant is n modulo 4.
struct ReducedAngle {
  ExtendedFloat high;
  ExtendedFloat low;
  unsigned quadrant;
};

}  // namespace tavir::arithmetic
