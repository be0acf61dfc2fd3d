#pragma once

#include <cstdint>
#include <optional>

namespace tavir::console {

// digits times 10 to the power exponent, rounded once to the 64-bit
// significand of long double, to nearest with ties to even. Nothing when the
// magnitude is beyond the long double range; below it the result is a
// denormal or zero.
std::optional<long double> decimalToExtended(std::uint64_t digits, long exponent);

}  // namespace tavir::console
