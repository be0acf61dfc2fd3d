#include "arithmetic/float_operations.h"

#include <cmath>

#include "arithmetic/extended_float.h"

namespace tavir::arithmetic {

float differenceOfFloats(float a, float b) {
  if (!(std::isfinite(a) && std::isfinite(b))) return roundedToFloat(extendedOf(a) - extendedOf(b));
  return a - b;
}

float productOfFloats(float a, float b) {
  if (!(std::isfinite(a) && std::isfinite(b))) return roundedToFloat(extendedOf(a) * extendedOf(b));
  return a * b;
}

}  // namespace tavir::arithmetic
