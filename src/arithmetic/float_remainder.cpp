#include "arithmetic/float_remainder.h"

#include <bit>
#include <cstdint>

namespace tavir::arithmetic {
namespace {

// A finite float's size as significand * 2^exponent, the significand an
// integer below 2^24.
struct Parts {
  std::uint32_t significand;
  int exponent;
};

Parts partsOf(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu;
  const auto biased = static_cast<int>(bits >> 23);
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (biased == 0) return Parts{fraction, -149};
  return Parts{fraction | 0x800000u, biased - 150};
}

}  // namespace

float exactRemainder(float x, float y) {
  const Parts dividend = partsOf(x);
  const Parts divisor = partsOf(y);
  // Below the divisor's exponent the dividend is below the divisor in size
  // (a float's significand is under 2^24, a normal one at least 2^23).
  if (dividend.exponent < divisor.exponent) return x;
  // Long division, one bit at a time from the dividend's exponent down to
  // the divisor's, each step's remainder below the divisor's significand.
  std::uint64_t remainder = dividend.significand % divisor.significand;
  for (int exponent = dividend.exponent; exponent > divisor.exponent; --exponent) {
    remainder = (remainder << 1) % divisor.significand;
  }
  // remainder * 2^exponent is a float: below 2^24 on the divisor's grid.
  auto size = static_cast<float>(remainder);
  for (int exponent = divisor.exponent; exponent > 0; --exponent) size *= 2;
  for (int exponent = divisor.exponent; exponent < 0; ++exponent) size /= 2;
  return (std::bit_cast<std::uint32_t>(x) >> 31) != 0 ? -size : size;
}

}  // namespace tavir::arithmetic
