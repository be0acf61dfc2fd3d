#pragma once

// A 128-bit unsigned whole number, arithmetic modulo 2^128: the full
// products of two 64-bit words, the shifts across both halves and the
// division of the software extended type and the decimal conversion. It
// works on two 64-bit halves in portable C++ alone, so that every target
// gives the same bits: 32-bit ARM compilers have no wider integer. A form on
// the compiler's own 128-bit integer, where there is one, made a whole
// chart on x86-64 no more than 3% faster.

#include <bit>
#include <compare>
#include <cstdint>

namespace tavir::arithmetic {

class Unsigned128 {
 public:
  constexpr Unsigned128() = default;
  // Implicit: a word widens as it does into a built-in wider integer.
  constexpr Unsigned128(std::uint64_t low) : Unsigned128(0, low) {}
  constexpr Unsigned128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

  // a * b, all 128 bits of it.
  static constexpr Unsigned128 product(std::uint64_t a, std::uint64_t b);

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  // The low 64 bits, as a cast of a built-in integer to a narrower one.
  explicit constexpr operator std::uint64_t() const { return low(); }

  friend constexpr bool operator==(const Unsigned128&, const Unsigned128&) = default;
  // The high half first, so that the members' order is the numbers'.
  friend constexpr std::strong_ordering operator<=>(const Unsigned128&, const Unsigned128&) = default;

  friend constexpr Unsigned128 operator+(Unsigned128 a, Unsigned128 b);
  friend constexpr Unsigned128 operator-(Unsigned128 a, Unsigned128 b);
  friend constexpr Unsigned128 operator*(Unsigned128 a, Unsigned128 b);
  // Shifts by 0 to 127 bits.
  friend constexpr Unsigned128 operator<<(Unsigned128 a, int shift);
  friend constexpr Unsigned128 operator>>(Unsigned128 a, int shift);
  friend constexpr Unsigned128 operator|(Unsigned128 a, Unsigned128 b) {
    return Unsigned128(a.high() | b.high(), a.low() | b.low());
  }
  friend constexpr Unsigned128 operator&(Unsigned128 a, Unsigned128 b) {
    return Unsigned128(a.high() & b.high(), a.low() & b.low());
  }

  struct Division;
  // dividend / divisor and dividend % divisor; the divisor is not zero.
  static constexpr Division divided(Unsigned128 dividend, Unsigned128 divisor);
  friend constexpr Unsigned128 operator/(Unsigned128 a, Unsigned128 b);
  friend constexpr Unsigned128 operator%(Unsigned128 a, Unsigned128 b);

 private:
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

struct Unsigned128::Division {
  Unsigned128 quotient;
  Unsigned128 remainder;
};

// The leading zero bits, 128 for zero.
constexpr int countLeadingZeros(Unsigned128 value) {
  return value.high() != 0 ? std::countl_zero(value.high()) : 64 + std::countl_zero(value.low());
}

namespace unsigned128Detail {

constexpr std::uint64_t lowHalf = 0xFFFFFFFF;

// (high * 2^64 + low) / divisor, and its remainder, for high < divisor: the
// quotient fits a word. Long division in 32-bit digits, each estimated from
// the divisor's top digit and corrected at most twice (Knuth's algorithm D,
// in the form of Hacker's Delight's divlu).
constexpr std::uint64_t wordQuotient(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                     std::uint64_t& remainder) {
  constexpr std::uint64_t base = std::uint64_t{1} << 32;
  const int shift = std::countl_zero(divisor);
  divisor <<= shift;
  const std::uint64_t divisorHigh = divisor >> 32;
  const std::uint64_t divisorLow = divisor & lowHalf;
  const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
  const std::uint64_t bottom = low << shift;
  const std::uint64_t bottomHigh = bottom >> 32;
  const std::uint64_t bottomLow = bottom & lowHalf;

  // The analyzer cannot see that the normalised divisor's top digit is at
  // least 2^31.
  // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
  std::uint64_t digitHigh = top / divisorHigh;
  std::uint64_t rest = top - digitHigh * divisorHigh;
  while (digitHigh >= base || digitHigh * divisorLow > base * rest + bottomHigh) {
    --digitHigh;
    rest += divisorHigh;
    if (rest >= base) break;
  }
  // Modulo 2^64: the true value is below the divisor.
  const std::uint64_t middle = top * base + bottomHigh - digitHigh * divisor;

  // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): as above
  std::uint64_t digitLow = middle / divisorHigh;
  rest = middle - digitLow * divisorHigh;
  while (digitLow >= base || digitLow * divisorLow > base * rest + bottomLow) {
    --digitLow;
    rest += divisorHigh;
    if (rest >= base) break;
  }
  remainder = (middle * base + bottomLow - digitLow * divisor) >> shift;
  return digitHigh * base + digitLow;
}

}  // namespace unsigned128Detail

constexpr Unsigned128 Unsigned128::product(std::uint64_t a, std::uint64_t b) {
  using unsigned128Detail::lowHalf;
  const std::uint64_t lowLow = (a & lowHalf) * (b & lowHalf);
  const std::uint64_t lowHigh = (a & lowHalf) * (b >> 32);
  const std::uint64_t highLow = (a >> 32) * (b & lowHalf);
  const std::uint64_t highHigh = (a >> 32) * (b >> 32);
  // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: no carry is lost.
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & lowHalf) + highLow;
  return Unsigned128(highHigh + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & lowHalf));
}

constexpr Unsigned128 operator+(Unsigned128 a, Unsigned128 b) {
  const std::uint64_t low = a.low_ + b.low_;
  return Unsigned128(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
}

constexpr Unsigned128 operator-(Unsigned128 a, Unsigned128 b) {
  return Unsigned128(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
}

constexpr Unsigned128 operator*(Unsigned128 a, Unsigned128 b) {
  const Unsigned128 lows = Unsigned128::product(a.low_, b.low_);
  return Unsigned128(lows.high_ + a.high_ * b.low_ + a.low_ * b.high_, lows.low_);
}

constexpr Unsigned128 operator<<(Unsigned128 a, int shift) {
  if (shift == 0) return a;
  if (shift >= 64) return Unsigned128(a.low_ << (shift & 63), 0);
  return Unsigned128((a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift);
}

constexpr Unsigned128 operator>>(Unsigned128 a, int shift) {
  if (shift == 0) return a;
  if (shift >= 64) return Unsigned128(0, a.high_ >> (shift & 63));
  return Unsigned128(a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift)));
}

constexpr Unsigned128::Division Unsigned128::divided(Unsigned128 dividend, Unsigned128 divisor) {
  using unsigned128Detail::wordQuotient;
  std::uint64_t remainder = 0;
  if (divisor.high_ == 0) {
    if (dividend.high_ < divisor.low_) {
      const std::uint64_t quotient = wordQuotient(dividend.high_, dividend.low_, divisor.low_, remainder);
      return Division{Unsigned128(quotient), Unsigned128(remainder)};
    }
    // Two words of quotient, the high one from the high word alone.
    const std::uint64_t high = dividend.high_ / divisor.low_;
    const std::uint64_t low = wordQuotient(dividend.high_ % divisor.low_, dividend.low_, divisor.low_, remainder);
    return Division{Unsigned128(high, low), Unsigned128(remainder)};
  }
  // A divisor of two words: the quotient fits one. Its estimate from the
  // divisor's leading 64 bits (and half the dividend, so that the long
  // division cannot overflow) is exact or one too large after the shift
  // (Hacker's Delight's divlu for doublewords).
  const int shift = std::countl_zero(divisor.high_);
  const std::uint64_t divisorTop = (divisor << shift).high_;
  const Unsigned128 halved = dividend >> 1;
  const std::uint64_t estimate = wordQuotient(halved.high_, halved.low_, divisorTop, remainder);
  std::uint64_t quotient = static_cast<std::uint64_t>((Unsigned128(estimate) << shift) >> 63);
  if (quotient != 0) --quotient;
  Unsigned128 rest = dividend - Unsigned128(quotient) * divisor;
  if (rest >= divisor) {
    ++quotient;
    rest = rest - divisor;
  }
  return Division{Unsigned128(quotient), rest};
}

constexpr Unsigned128 operator/(Unsigned128 a, Unsigned128 b) { return Unsigned128::divided(a, b).quotient; }
constexpr Unsigned128 operator%(Unsigned128 a, Unsigned128 b) { return Unsigned128::divided(a, b).remainder; }

}  // namespace tavir::arithmetic
