#include "arithmetic/extended_to_double.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace tavir::arithmetic {

std::optional<double> roundedToDouble(ExtendedFloat value) {
  constexpr long extendedBias = 16383;
  constexpr long doubleBias = 1023;
  constexpr long lowestDoubleUnitExponent = -1022 - 52;  // the smallest denormal double's
  const ExtendedWords words = wordsOf(value);
  const std::uint64_t sign = static_cast<std::uint64_t>(words.signAndExponent >> 15) << 63;
  const long biased = words.signAndExponent & 0x7FFF;
  if (biased == 0x7FFF) return std::nullopt;
  if (words.significand == 0) return std::bit_cast<double>(sign);
  // The value is significand * 2^scale; an extended denormal has the lowest
  // normal binade's scale.
  const long scale = std::max(biased, 1L) - extendedBias - 63;
  const long top = scale + static_cast<long>(std::bit_width(words.significand)) - 1;
  long unitExponent = std::max(top - 52, lowestDoubleUnitExponent);
  const long dropped = unitExponent - scale;  // at least 11: a double keeps at most 53 bits
  // Everything goes below half the smallest denormal: zero.
  if (dropped > 64) return std::bit_cast<double>(sign);
  std::uint64_t kept = dropped == 64 ? 0 : words.significand >> dropped;
  const std::uint64_t rest =
      dropped == 64 ? words.significand : words.significand & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  if (rest > half || (rest == half && (kept & 1U) != 0)) ++kept;
  if (kept >> 53 != 0) {  // carried out into the next binade
    kept >>= 1;
    ++unitExponent;
  }
  if (kept >> 52 == 0) return std::bit_cast<double>(sign | kept);  // a denormal or zero
  const long biasedDouble = unitExponent + 52 + doubleBias;
  if (biasedDouble >= 0x7FF) return std::nullopt;
  const std::uint64_t fraction = kept & ((std::uint64_t{1} << 52) - 1);
  return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biasedDouble) << 52) | fraction);
}

}  // namespace tavir::arithmetic
