#pragma once

#include "arithmetic/extended_float.h"

namespace tavir::arithmetic {

// An unevaluated sum high + low.
struct ExtendedPair {
  ExtendedFloat high;
  ExtendedFloat low;
};

// a * b exactly, as the rounded product and its error (Dekker): each factor
// split into two halves of 32 bits, whose products the type holds exactly.
// For products and factors far from overflow and underflow.
inline ExtendedPair exactProduct(ExtendedFloat a, ExtendedFloat b) {
  const ExtendedFloat splitter = ExtendedFloat(65536) * 65536 + 1;  // exact
  const ExtendedFloat scaledA = a * splitter;
  const ExtendedFloat aHigh = scaledA - (scaledA - a);
  const ExtendedFloat aLow = a - aHigh;
  const ExtendedFloat scaledB = b * splitter;
  const ExtendedFloat bHigh = scaledB - (scaledB - b);
  const ExtendedFloat bLow = b - bHigh;
  const ExtendedFloat product = a * b;
  const ExtendedFloat error = (((aHigh * bHigh - product) + aHigh * bLow) + aLow * bHigh) + aLow * bLow;
  return ExtendedPair{product, error};
}

}  // namespace tavir::arithmetic
