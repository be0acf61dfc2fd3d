#pragma once

// The one extended type of every step of the chart, the location sums and
// the reply conversion: a 64-bit significand with an explicit integer bit, a
// 15-bit exponent (bias 16383), rounding to nearest with ties to even. On
// x86-64 it is the hardware's x87 long double; everywhere else (and on x86-64
// when TAVIR_SOFT_EXTENDED_FLOAT is defined, for the proofs and the
// measurements) it is SoftExtendedFloat, whose operations give, bit for bit,
// what x87 gives in 64-bit precision mode.

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#if defined(__x86_64__) && __LDBL_MANT_DIG__ == 64
#define TAVIR_X87_LONG_DOUBLE 1
#endif
#if defined(TAVIR_X87_LONG_DOUBLE) && !defined(TAVIR_SOFT_EXTENDED_FLOAT)
#define TAVIR_HARDWARE_EXTENDED_FLOAT 1
#else
#include "arithmetic/soft_extended_float.h"
#endif

namespace tavir::arithmetic {

#ifdef TAVIR_HARDWARE_EXTENDED_FLOAT
using ExtendedFloat = long double;
#else
using ExtendedFloat = SoftExtendedFloat;
#endif

// The x87 extended format's two words: the sign in bit 15 of the first, the
// biased exponent in its low 15 bits; the significand with its integer bit
// (bit 63) stored.
struct ExtendedWords {
  std::uint16_t signAndExponent;
  std::uint64_t significand;
  friend bool operator==(const ExtendedWords&, const ExtendedWords&) = default;
};

#ifdef TAVIR_X87_LONG_DOUBLE
// The hardware's long double and its words, wherever it is the x87 format
// (also beside the software form, for the proofs and tests that hold the
// two together).
namespace hardwareForm {
// The x87 format in memory: the significand's eight bytes, then the sign and
// exponent, then six bytes of padding.
struct StoredExtended {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::array<std::uint16_t, 3> padding;
};
static_assert(sizeof(StoredExtended) == sizeof(long double));
}  // namespace hardwareForm

inline long double longDoubleFromWords(ExtendedWords words) {
  return std::bit_cast<long double>(hardwareForm::StoredExtended{words.significand, words.signAndExponent, {}});
}
inline ExtendedWords wordsOfLongDouble(long double value) {
  const auto stored = std::bit_cast<hardwareForm::StoredExtended>(value);
  return ExtendedWords{stored.signAndExponent, stored.significand};
}
#endif

#ifdef TAVIR_HARDWARE_EXTENDED_FLOAT
// The hardware's forms are defined here, inline: the trigonometry's kernels
// call them in every step, where a call cost more than the operation.
inline ExtendedFloat extendedFromWords(ExtendedWords words) { return longDoubleFromWords(words); }
inline ExtendedWords wordsOf(ExtendedFloat value) { return wordsOfLongDouble(value); }
inline ExtendedFloat extendedOf(float value) { return value; }
inline float roundedToFloat(ExtendedFloat value) {
  // Half an ulp above the largest float: from here on, rounding to nearest
  // (ties to even) overflows. Spelled out, since an out-of-range conversion
  // is undefined in C++ although x87 would give the infinity.
  constexpr long double overflowThreshold = 0x1p128L - 0x1p103L;
  if (value >= overflowThreshold) return std::numeric_limits<float>::infinity();
  if (value <= -overflowThreshold) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}
inline ExtendedFloat squareRoot(ExtendedFloat value) { return __builtin_sqrtl(value); }
inline ExtendedFloat absoluteValue(ExtendedFloat value) { return __builtin_fabsl(value); }
inline bool isNaN(ExtendedFloat value) { return value != value; }
inline bool isFinite(ExtendedFloat value) { return value - value == 0; }
#else
ExtendedFloat extendedFromWords(ExtendedWords words);
ExtendedWords wordsOf(ExtendedFloat value);

// Exact: every float is an extended value.
ExtendedFloat extendedOf(float value);
// Rounded once to the nearest float, ties to even, denormals included, as
// x87's store to single precision does; from half an ulp above the largest
// float on, an infinity of the value's sign.
float roundedToFloat(ExtendedFloat value);

// Correctly rounded, as x87's fsqrt; a NaN below zero, -0 for -0.
ExtendedFloat squareRoot(ExtendedFloat value);
ExtendedFloat absoluteValue(ExtendedFloat value);
bool isNaN(ExtendedFloat value);
bool isFinite(ExtendedFloat value);

#endif

}  // namespace tavir::arithmetic
