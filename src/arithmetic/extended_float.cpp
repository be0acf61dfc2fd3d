#include "arithmetic/extended_float.h"

#include <array>
#include <bit>
#include <limits>

namespace tavir::arithmetic {

#ifdef TAVIR_HARDWARE_EXTENDED_FLOAT

namespace {
// The x87 format in memory: the significand's eight bytes, then the sign and
// exponent, then six bytes of padding.
struct StoredExtended {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::array<std::uint16_t, 3> padding;
};
static_assert(sizeof(StoredExtended) == sizeof(long double));
}  // namespace

ExtendedFloat extendedFromWords(ExtendedWords words) {
  return std::bit_cast<long double>(StoredExtended{words.significand, words.signAndExponent, {}});
}

ExtendedWords wordsOf(ExtendedFloat value) {
  const auto stored = std::bit_cast<StoredExtended>(value);
  return ExtendedWords{stored.signAndExponent, stored.significand};
}

ExtendedFloat extendedOf(float value) { return value; }

float roundedToFloat(ExtendedFloat value) {
  // Half an ulp above the largest float: from here on, rounding to nearest
  // (ties to even) overflows. Spelled out, since an out-of-range conversion
  // is undefined in C++ although x87 would give the infinity.
  constexpr long double overflowThreshold = 0x1p128L - 0x1p103L;
  if (value >= overflowThreshold) return std::numeric_limits<float>::infinity();
  if (value <= -overflowThreshold) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

ExtendedFloat squareRoot(ExtendedFloat value) { return __builtin_sqrtl(value); }
ExtendedFloat absoluteValue(ExtendedFloat value) { return __builtin_fabsl(value); }
bool isNaN(ExtendedFloat value) { return value != value; }
bool isFinite(ExtendedFloat value) { return value - value == 0; }

#else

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
bool isFinite(ExtendedFloat value) { return (value.signAndExponent() & 0x7FFFu) != 0x7FFFu; }

#endif

}  // namespace tavir::arithmetic
