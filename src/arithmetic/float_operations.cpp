#include "arithmetic/float_operations.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tavir::arithmetic {
namespace {

constexpr std::uint32_t signBit = 0x80000000u;
constexpr std::uint32_t quietBit = 0x00400000u;
constexpr std::uint32_t infinityBits = 0x7F800000u;
// The x87's default NaN (negative, quiet, no payload) kept as a float.
constexpr std::uint32_t defaultNaN = 0xFFC00000u;

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }
float floatOf(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The NaN the x87 gives for an operation with a NaN operand, kept as a
// float: each NaN is quieted as it is loaded; of two, the one with the
// larger significand, the positive one on a tie. Worked out on the bits, so
// that no compiler can choose another (it may fold the extended steps into
// a float operation, whose NaN follows other rules).
float propagatedNaN(float a, float b) {
  const std::uint32_t first = bitsOf(a) | quietBit;
  const std::uint32_t second = bitsOf(b) | quietBit;
  if (!std::isnan(b)) return floatOf(first);
  if (!std::isnan(a)) return floatOf(second);
  const std::uint32_t firstPayload = first & ~signBit;
  const std::uint32_t secondPayload = second & ~signBit;
  if (firstPayload != secondPayload) return floatOf(firstPayload > secondPayload ? first : second);
  return floatOf((first & signBit) != 0 ? second : first);
}

}  // namespace

float differenceOfFloats(float a, float b) {
  if (std::isfinite(a) && std::isfinite(b)) return a - b;
  if (std::isnan(a) || std::isnan(b)) return propagatedNaN(a, b);
  // An infinity and an infinity or a finite value.
  if (!std::isfinite(a) && !std::isfinite(b)) return (bitsOf(a) == bitsOf(b)) ? floatOf(defaultNaN) : a;
  return std::isfinite(a) ? -b : a;
}

float productOfFloats(float a, float b) {
  if (std::isfinite(a) && std::isfinite(b)) return a * b;
  if (std::isnan(a) || std::isnan(b)) return propagatedNaN(a, b);
  if (a == 0 || b == 0) return floatOf(defaultNaN);  // an infinity times zero
  return floatOf(((bitsOf(a) ^ bitsOf(b)) & signBit) | infinityBits);
}

}  // namespace tavir::arithmetic
