#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "arithmetic/extended_float.h"

namespace tavir::arithmetic {

// digits times 10 to the power exponent, rounded once to the extended type,
// to nearest with ties to even. Nothing from half a unit above the largest
// extended value on; below the normal range, the denormal or zero. Worked
// out in exact integer arithmetic, so every target gives the same bits.
std::optional<ExtendedFloat> decimalToExtended(std::uint64_t digits, long exponent);

// The same for a longer number: digits is a text of '0' to '9' only, at
// most longestDecimalDigits of them, leading zeros included.
inline constexpr std::size_t longestDecimalDigits = 40;
std::optional<ExtendedFloat> decimalDigitsToExtended(std::string_view digits, long exponent);

}  // namespace tavir::arithmetic
