#pragma once

// What the software extended operations share: the format's fields, the
// operands taken apart, and the one rounding to the format that every
// operation ends in.

#include <cstdint>

#include "arithmetic/soft_extended_float.h"

namespace tavir::arithmetic::softExtended {

inline constexpr std::uint16_t signBit = 0x8000;
inline constexpr std::uint16_t exponentField = 0x7FFF;
inline constexpr std::int32_t exponentBias = 16383;
inline constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;

// x87's default NaN (the "real indefinite"), the result of every invalid
// operation and of every operand in an encoding the x87 does not support.
inline constexpr SoftExtendedFloat defaultNaN = SoftExtendedFloat::fromWords(0xFFFF, 0xC000000000000000);

// The value (significand + extra / 2^64) * 2^(exponent - 16383 - 63),
// rounded to nearest with ties to even: a denormal from exponent 0 down, an
// infinity from 0x7FFF up. The significand's bit 63 is set; the extra bits
// hold the half-ulp bit on top and, in their lowest bit at least, whether
// anything below is nonzero. The exponent may lie anywhere an operation can
// bring it, far below 0 included.
SoftExtendedFloat roundedExtended(bool negative, std::int32_t exponent, std::uint64_t significand, std::uint64_t extra);

}  // namespace tavir::arithmetic::softExtended
