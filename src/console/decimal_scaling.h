#pragma once

#include <cstdint>

namespace tavir::console {

// The largest decimal exponent, either way, that decimalToExtended takes.
// A reply's number beyond it is out of range whatever its digits: it
// overflows or is zero.
inline constexpr int largestDecimalExponent = 350;

// digits times 10 to the power exponent, rounded once to the 64-bit
// significand of long double, to nearest with ties to even.
// |exponent| must not exceed largestDecimalExponent.
long double decimalToExtended(std::uint64_t digits, int exponent);

}  // namespace tavir::console
