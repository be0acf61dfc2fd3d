#include "arithmetic/soft_extended_float.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "arithmetic/soft_extended_rounding.h"
#include "arithmetic/unsigned_128.h"

// Encodings the arithmetic never produces are read as the x87 (387 and
// later) reads them, measured on the hardware: an unnormal (exponent neither
// 0 nor 0x7FFF, integer bit clear, pseudo-zero included), a pseudo-infinity
// and a pseudo-NaN (exponent 0x7FFF, integer bit clear) are invalid operands,
// giving the default NaN (a float NaN when rounded to float) even beside a
// NaN, and are unordered in comparisons; a pseudo-denormal (exponent 0,
// integer bit set) is the value it stands for, at exponent 1.

namespace tavir::arithmetic {

using namespace softExtended;

namespace {

enum class Kind { zero, finite, infinity, quietNaN, signallingNaN, unsupported };

// An operand taken apart. A finite one has its significand's bit 63 set and
// the exponent that goes with it: denormals are normalised, to an exponent
// below 1.
struct Operand {
  Kind kind;
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;

  bool isNaN() const { return kind == Kind::quietNaN || kind == Kind::signallingNaN; }
};

Operand operandOf(SoftExtendedFloat value) {
  const bool negative = (value.signAndExponent() & signBit) != 0;
  const std::int32_t exponent = value.signAndExponent() & exponentField;
  const std::uint64_t significand = value.significand();
  if (exponent == exponentField) {
    if ((significand & integerBit) == 0) return {Kind::unsupported, negative, exponent, significand};
    if ((significand << 1) == 0) return {Kind::infinity, negative, exponent, significand};
    return {(significand & quietBit) != 0 ? Kind::quietNaN : Kind::signallingNaN, negative, exponent, significand};
  }
  if (exponent == 0) {
    if (significand == 0) return {Kind::zero, negative, 0, 0};
    const int shift = std::countl_zero(significand);
    return {Kind::finite, negative, 1 - shift, significand << shift};
  }
  if ((significand & integerBit) == 0) return {Kind::unsupported, negative, exponent, significand};
  return {Kind::finite, negative, exponent, significand};
}

SoftExtendedFloat signedZero(bool negative) { return SoftExtendedFloat::fromWords(negative ? signBit : 0, 0); }
SoftExtendedFloat signedInfinity(bool negative) {
  return SoftExtendedFloat::fromWords((negative ? signBit : 0) | exponentField, integerBit);
}
SoftExtendedFloat quieted(SoftExtendedFloat nan) {
  return SoftExtendedFloat::fromWords(nan.signAndExponent(), nan.significand() | quietBit);
}
// A finite operand packed again: exact, and a pseudo-denormal comes out in
// its normal encoding, as the x87 gives it.
SoftExtendedFloat packed(const Operand& operand) {
  return roundedExtended(operand.negative, operand.exponent, operand.significand, 0);
}

// The NaN an operation with a NaN operand gives (neither unsupported): the
// NaN quieted; of two, the one with the larger significand (a quiet one's is
// always larger than a signalling one's), the positive one on a tie.
SoftExtendedFloat propagatedNaN(SoftExtendedFloat a, const Operand& first, SoftExtendedFloat b, const Operand& second) {
  if (!second.isNaN()) return quieted(a);
  if (!first.isNaN()) return quieted(b);
  if (a.significand() != b.significand()) return quieted(a.significand() > b.significand() ? a : b);
  return quieted(first.negative ? b : a);
}

// The right shift of a 128-bit value whose lost bits stick to its lowest.
Unsigned128 shiftedRightSticky(Unsigned128 value, std::int32_t shift) {
  if (shift == 0) return value;
  if (shift >= 128) return value != 0 ? 1 : 0;
  return (value >> shift) | ((value << (128 - shift)) != 0 ? 1 : 0);
}

// A 128-bit value with its leading bit at bit 127, as (value / 2^64) *
// 2^(exponent - 16383 - 63), rounded.
SoftExtendedFloat roundedWide(bool negative, std::int32_t exponent, Unsigned128 value) {
  return roundedExtended(negative, exponent, value.high(), value.low());
}

// a + b, with b's sign flipped when `subtract` (not a NaN's: a NaN passes
// with the sign it has).
SoftExtendedFloat sum(SoftExtendedFloat a, SoftExtendedFloat b, bool subtract) {
  const Operand first = operandOf(a);
  Operand second = operandOf(b);
  if (first.kind == Kind::unsupported || second.kind == Kind::unsupported) return defaultNaN;
  if (first.isNaN() || second.isNaN()) return propagatedNaN(a, first, b, second);
  second.negative = second.negative != subtract;
  if (first.kind == Kind::infinity) {
    if (second.kind == Kind::infinity && second.negative != first.negative) return defaultNaN;
    return signedInfinity(first.negative);
  }
  if (second.kind == Kind::infinity) return signedInfinity(second.negative);
  if (first.kind == Kind::zero && second.kind == Kind::zero) return signedZero(first.negative && second.negative);
  if (first.kind == Kind::zero) return packed(second);
  if (second.kind == Kind::zero) return packed(first);

  const bool firstLarger =
      first.exponent != second.exponent ? first.exponent > second.exponent : first.significand >= second.significand;
  const Operand& larger = firstLarger ? first : second;
  const Operand& smaller = firstLarger ? second : first;
  // Bit 126 holds each leading bit, so that a carry has room above it.
  const Unsigned128 aligned = Unsigned128(larger.significand) << 63;
  const Unsigned128 shifted =
      shiftedRightSticky(Unsigned128(smaller.significand) << 63, larger.exponent - smaller.exponent);
  const Unsigned128 total = larger.negative == smaller.negative ? aligned + shifted : aligned - shifted;
  if (total == 0) return signedZero(false);  // x - x is +0 when rounding to nearest
  const int shift = countLeadingZeros(total);
  return roundedWide(larger.negative, larger.exponent + 1 - shift, total << shift);
}

// The integer square root of a value in [2^126, 2^128), in [2^63, 2^64), in
// integers alone: no library call.
std::uint64_t integerSquareRoot(Unsigned128 value) {
  // The root of the top 64 bits, in [2^62, 2^64), to 32 bits: the chord
  // through the interval's ends is within 6% of it, and each Newton step
  // squares the relative error (to 0.2%, 2e-6, 1e-12).
  const std::uint64_t top = value.high();
  std::uint64_t topRoot = (std::uint64_t{1} << 31) + (top - (std::uint64_t{1} << 62)) / (std::uint64_t{3} << 31);
  for (int step = 0; step < 3; ++step) topRoot = (topRoot + top / topRoot) / 2;
  // Scaled up, it is within about 2^32 of the whole root; one Newton step
  // from there is within one or two, and never below it; the steps after it
  // make it exact.
  const Unsigned128 scaled = Unsigned128(topRoot) << 32;
  const std::uint64_t start = scaled > UINT64_MAX ? UINT64_MAX : scaled.low();
  const Unsigned128 step = (Unsigned128(start) + value / start) >> 1;
  std::uint64_t root = step > UINT64_MAX ? UINT64_MAX : step.low();
  while (Unsigned128::product(root, root) > value) --root;
  while (root != UINT64_MAX && Unsigned128::product(root + 1, root + 1) <= value) ++root;
  return root;
}

}  // namespace

SoftExtendedFloat::SoftExtendedFloat(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint16_t sign = (bits >> 31) != 0 ? signBit : 0;
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  const std::uint64_t fraction = bits & 0x7FFFFF;
  if (exponent == 0xFF) {
    // A NaN keeps its payload and is quieted, as the x87's load quiets it.
    *this = fromWords(sign | exponentField, integerBit | (fraction << 40) | (fraction != 0 ? quietBit : 0));
  } else if (exponent == 0) {
    if (fraction == 0) {
      *this = fromWords(sign, 0);
    } else {
      const int shift = std::countl_zero(fraction);
      *this = fromWords(sign | static_cast<std::uint16_t>(exponentBias + 63 - shift - 149), fraction << shift);
    }
  } else {
    *this = fromWords(sign | static_cast<std::uint16_t>(exponent - 127 + exponentBias), integerBit | (fraction << 40));
  }
}

SoftExtendedFloat::SoftExtendedFloat(int value) {
  if (value == 0) return;
  const std::uint16_t sign = value < 0 ? signBit : 0;
  const std::uint64_t magnitude = value < 0
                                      ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                                      : static_cast<std::uint64_t>(value);
  const int shift = std::countl_zero(magnitude);
  *this = fromWords(sign | static_cast<std::uint16_t>(exponentBias + 63 - shift), magnitude << shift);
}

SoftExtendedFloat operator+(SoftExtendedFloat a, SoftExtendedFloat b) { return sum(a, b, false); }
SoftExtendedFloat operator-(SoftExtendedFloat a, SoftExtendedFloat b) { return sum(a, b, true); }

SoftExtendedFloat operator*(SoftExtendedFloat a, SoftExtendedFloat b) {
  const Operand first = operandOf(a);
  const Operand second = operandOf(b);
  if (first.kind == Kind::unsupported || second.kind == Kind::unsupported) return defaultNaN;
  if (first.isNaN() || second.isNaN()) return propagatedNaN(a, first, b, second);
  const bool negative = first.negative != second.negative;
  if (first.kind == Kind::infinity || second.kind == Kind::infinity) {
    if (first.kind == Kind::zero || second.kind == Kind::zero) return defaultNaN;
    return signedInfinity(negative);
  }
  if (first.kind == Kind::zero || second.kind == Kind::zero) return signedZero(negative);
  const Unsigned128 product = Unsigned128::product(first.significand, second.significand);
  const int shift = (product >> 127) == 0 ? 1 : 0;  // a product of two in [1, 2) is in [1, 4)
  return roundedWide(negative, first.exponent + second.exponent - exponentBias + 1 - shift, product << shift);
}

SoftExtendedFloat operator/(SoftExtendedFloat a, SoftExtendedFloat b) {
  const Operand first = operandOf(a);
  const Operand second = operandOf(b);
  if (first.kind == Kind::unsupported || second.kind == Kind::unsupported) return defaultNaN;
  if (first.isNaN() || second.isNaN()) return propagatedNaN(a, first, b, second);
  const bool negative = first.negative != second.negative;
  if (first.kind == Kind::infinity) return second.kind == Kind::infinity ? defaultNaN : signedInfinity(negative);
  if (second.kind == Kind::infinity) return signedZero(negative);
  if (second.kind == Kind::zero) return first.kind == Kind::zero ? defaultNaN : signedInfinity(negative);
  if (first.kind == Kind::zero) return signedZero(negative);
  // The dividend is placed so that the quotient has exactly 64 bits; the
  // remainder, divided again, gives the 64 bits below and the sticky bit.
  const bool atLeast = first.significand >= second.significand;
  const Unsigned128 dividend = Unsigned128(first.significand) << (atLeast ? 63 : 64);
  const Unsigned128::Division upper = Unsigned128::divided(dividend, second.significand);
  const Unsigned128::Division lower = Unsigned128::divided(upper.remainder << 64, second.significand);
  const bool inexact = lower.remainder != 0;
  return roundedExtended(negative, first.exponent - second.exponent + exponentBias - (atLeast ? 0 : 1),
                         upper.quotient.low(), lower.quotient.low() | (inexact ? 1 : 0));
}

SoftExtendedFloat operator-(SoftExtendedFloat a) {
  return SoftExtendedFloat::fromWords(a.signAndExponent() ^ signBit, a.significand());
}

namespace {

// The order of two ordered operands' magnitudes: -1, 0 or 1.
int magnitudeOrder(const Operand& a, const Operand& b) {
  const auto key = [](const Operand& operand) {
    if (operand.kind == Kind::zero) return std::pair<std::int32_t, std::uint64_t>{INT32_MIN, 0};
    if (operand.kind == Kind::infinity) return std::pair<std::int32_t, std::uint64_t>{INT32_MAX, 0};
    return std::pair<std::int32_t, std::uint64_t>{operand.exponent, operand.significand};
  };
  const auto first = key(a), second = key(b);
  if (first == second) return 0;
  return first < second ? -1 : 1;
}

bool unordered(const Operand& a, const Operand& b) {
  return a.isNaN() || b.isNaN() || a.kind == Kind::unsupported || b.kind == Kind::unsupported;
}

// -1, 0 or 1 for two ordered operands.
int order(const Operand& a, const Operand& b) {
  if (a.kind == Kind::zero && b.kind == Kind::zero) return 0;
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  const int magnitude = magnitudeOrder(a, b);
  return a.negative ? -magnitude : magnitude;
}

}  // namespace

bool operator==(SoftExtendedFloat a, SoftExtendedFloat b) {
  const Operand first = operandOf(a), second = operandOf(b);
  return !unordered(first, second) && order(first, second) == 0;
}

bool operator<(SoftExtendedFloat a, SoftExtendedFloat b) {
  const Operand first = operandOf(a), second = operandOf(b);
  return !unordered(first, second) && order(first, second) < 0;
}

bool operator<=(SoftExtendedFloat a, SoftExtendedFloat b) {
  const Operand first = operandOf(a), second = operandOf(b);
  return !unordered(first, second) && order(first, second) <= 0;
}

SoftExtendedFloat softSquareRoot(SoftExtendedFloat value) {
  const Operand operand = operandOf(value);
  if (operand.kind == Kind::unsupported) return defaultNaN;
  if (operand.isNaN()) return quieted(value);
  if (operand.kind == Kind::zero) return value;  // -0 stays -0
  if (operand.negative) return defaultNaN;
  if (operand.kind == Kind::infinity) return value;
  // value = significand * 2^(power - 63); an even power is halved exactly.
  const std::int32_t power = operand.exponent - exponentBias;
  const bool odd = (power & 1) != 0;
  const Unsigned128 radicand = Unsigned128(operand.significand) << (odd ? 64 : 63);
  const std::uint64_t root = integerSquareRoot(radicand);
  const Unsigned128 remainder = radicand - Unsigned128::product(root, root);
  // A root is never exactly halfway: above it when the remainder exceeds the
  // root, since radicand > root^2 + root + 1/4 then.
  const std::uint64_t extra = remainder == 0 ? 0 : remainder > root ? 0xC000000000000000 : 1;
  return roundedExtended(false, (odd ? power - 1 : power) / 2 + exponentBias, root, extra);
}

float softRoundedToFloat(SoftExtendedFloat value) {
  const Operand operand = operandOf(value);
  const std::uint32_t sign = operand.negative ? 0x80000000u : 0;
  switch (operand.kind) {
    case Kind::unsupported: return std::bit_cast<float>(0xFFC00000u);
    case Kind::quietNaN:
    case Kind::signallingNaN:
      // The top 23 bits of the fraction, quieted.
      return std::bit_cast<float>(sign | 0x7FC00000u |
                                  static_cast<std::uint32_t>((operand.significand >> 40) & 0x7FFFFF));
    case Kind::infinity: return std::bit_cast<float>(sign | 0x7F800000u);
    case Kind::zero: return std::bit_cast<float>(sign);
    case Kind::finite: break;
  }
  const std::int32_t power = operand.exponent - exponentBias;
  if (power > 127) return std::bit_cast<float>(sign | 0x7F800000u);
  // 24 bits are kept, fewer below the least normal float (2^-126).
  const std::int32_t shift = 40 + (power < -126 ? -126 - power : 0);
  if (shift > 64) return std::bit_cast<float>(sign);
  std::uint64_t kept = shift < 64 ? operand.significand >> shift : 0;
  const std::uint64_t rest = shift < 64 ? operand.significand << (64 - shift) : operand.significand;
  if (rest > integerBit || (rest == integerBit && (kept & 1) != 0)) ++kept;
  // The kept bits' leading 1 adds one to the exponent field, and a carry out
  // of them one more: a denormal rounds up to the least normal, the largest
  // float to the infinity.
  const std::uint32_t bits =
      (static_cast<std::uint32_t>(power < -126 ? 0 : power + 126) << 23) + static_cast<std::uint32_t>(kept);
  return std::bit_cast<float>(sign | (bits >= 0x7F800000u ? 0x7F800000u : bits));
}

}  // namespace tavir::arithmetic
