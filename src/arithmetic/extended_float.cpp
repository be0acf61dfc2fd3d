/*
 * Supplies the extended type's helper functions where that type is SoftExtendedFloat, mostly by
 * forwarding to it; with the hardware type the header's inline forms serve and this compiles to
 * nothing.
 */
#include "arithmetic/extended_float.h"

namespace tavir::arithmetic {

#ifndef TAVIR_HARDWARE_EXTENDED_FLOAT

ExtendedFloat extendedFromWords(ExtendedWords words) {
  return SoftExtendedFloat::fromWords(words.signAndExponent, words.significand);
}
ExtendedWords wordsOf(ExtendedFloat value) { return ExtendedWords{value.signAndExponent(), value.significand()}; }
ExtendedFloat extendedOf(float value) { return value; }
float roundedToFloat(ExtendedFloat value) { return softRoundedToFloat(value); }
ExtendedFloat squareRoot(ExtendedFloat value) { return softSquareRoot(value); }
ExtendedFloat absoluteValue(ExtendedFloat value) {
  return SoftExtendedFloat::fromWords(value.signAndExponent() & 0x7FFFu, value.significand());
}
bool isNaN(ExtendedFloat value) { return value != value; }
// An exponent field of all ones marks infinities and NaNs, so the significand need not be looked
// at.
bool isFinite(ExtendedFloat value) { return (value.signAndExponent() & 0x7FFFu) != 0x7FFFu; }

#endif

}  // namespace tavir::arithmetic
