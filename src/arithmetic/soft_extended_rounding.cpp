#include "arithmetic/soft_extended_rounding.h"

#include "arithmetic/unsigned_128.h"

namespace tavir::arithmetic::softExtended {

SoftExtendedFloat roundedExtended(bool negative, std::int32_t exponent, std::uint64_t significand,
                                  std::uint64_t extra) {
  const std::uint16_t sign = negative ? signBit : 0;
  if (exponent <= 0) {
    // Below the least normal: the significand moves right to exponent 1 and
    // is stored with exponent 0; whatever falls off sticks to the lowest bit.
    const std::int32_t shift = 1 - exponent;
    if (shift >= 128) {
      extra = (significand | extra) != 0 ? 1 : 0;
      significand = 0;
    } else {
      const Unsigned128 whole(significand, extra);
      const Unsigned128 kept = whole >> shift;
      const bool lost = (whole << (128 - shift)) != 0;
      significand = kept.high();
      extra = kept.low() | (lost ? 1 : 0);
    }
    exponent = 0;
  }
  if ((extra & integerBit) != 0) {
    ++significand;
    if (significand == 0) {
      // The carry out of the significand: 2^64 is 1.0 of the next binade.
      significand = integerBit;
      ++exponent;
    } else {
      if (extra == integerBit) significand &= ~std::uint64_t{1};           // a tie: to the even neighbour
      if (exponent == 0 && (significand & integerBit) != 0) exponent = 1;  // a denormal up to the least normal
    }
  }
  if (exponent >= exponentField) return SoftExtendedFloat::fromWords(sign | exponentField, integerBit);
  return SoftExtendedFloat::fromWords(sign | static_cast<std::uint16_t>(exponent), significand);
}

}  // namespace tavir::arithmetic::softExtended
