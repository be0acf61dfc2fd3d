#include "console/decimal_scaling.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace tavir::console {
namespace {

// A fixed-width unsigned integer, wide enough for 2^64 * 10^350 and for the
// numerator of the division by 5^350 below. The product and the quotient are
// formed exactly, so the only rounding is the final one to 64 bits; scaling
// with a chain of long double multiplications would round at every step.
class WideUnsigned {
 public:
  static constexpr int wordCount = 32;

  explicit WideUnsigned(std::uint64_t value = 0) {
    words_[0] = static_cast<std::uint32_t>(value);
    words_[1] = static_cast<std::uint32_t>(value >> 32);
  }

  int bitLength() const {
    for (int index = wordCount - 1; index >= 0; --index) {
      if (words_[index] != 0) return index * 32 + std::bit_width(words_[index]);
    }
    return 0;
  }

  bool isZero() const { return bitLength() == 0; }

  bool bit(int index) const { return (words_[index / 32] >> (index % 32)) & 1U; }

  void setBit(int index) { words_[index / 32] |= std::uint32_t{1} << (index % 32); }

  bool anyBitBelow(int index) const {
    for (int word = 0; word < index / 32; ++word) {
      if (words_[word] != 0) return true;
    }
    const int rest = index % 32;
    return rest != 0 && (words_[index / 32] & ((std::uint32_t{1} << rest) - 1)) != 0;
  }

  // The 64 bits starting at bit `index`.
  std::uint64_t bitsFrom(int index) const {
    std::uint64_t result = 0;
    for (int offset = 63; offset >= 0; --offset) {
      const int position = index + offset;
      result = (result << 1) | (position < wordCount * 32 && bit(position) ? 1U : 0U);
    }
    return result;
  }

  void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& word : words_) {
      const std::uint64_t product = std::uint64_t{word} * factor + carry;
      word = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }

  void shiftLeftByOne() {
    std::uint32_t carry = 0;
    for (auto& word : words_) {
      const std::uint32_t next = word >> 31;
      word = (word << 1) | carry;
      carry = next;
    }
  }

  void subtract(const WideUnsigned& other) {
    std::uint64_t borrow = 0;
    for (int index = 0; index < wordCount; ++index) {
      const std::uint64_t difference = std::uint64_t{words_[index]} - other.words_[index] - borrow;
      words_[index] = static_cast<std::uint32_t>(difference);
      borrow = (difference >> 32) & 1U;
    }
  }

  friend bool operator>=(const WideUnsigned& left, const WideUnsigned& right) {
    for (int index = wordCount - 1; index >= 0; --index) {
      if (left.words_[index] != right.words_[index]) return left.words_[index] > right.words_[index];
    }
    return true;
  }

 private:
  std::array<std::uint32_t, wordCount> words_{};
};

WideUnsigned powerOfFive(int exponent) {
  WideUnsigned power(1);
  for (int step = 0; step < exponent; ++step) power.multiplyBy(5);
  return power;
}

}  // namespace

long double decimalToExtended(std::uint64_t digits, int exponent) {
  if (digits == 0) return 0.0L;

  // value = exact * 2^binaryExponent, where `inexact` says whether the
  // division below left a remainder.
  WideUnsigned exact(digits);
  int binaryExponent = exponent;  // 10^n = 5^n * 2^n
  bool inexact = false;
  if (exponent >= 0) {
    for (int step = 0; step < exponent; ++step) exact.multiplyBy(5);
  } else {
    const WideUnsigned divisor = powerOfFive(-exponent);
    // Shift the digits far enough left that the quotient has at least 66
    // bits: 64 for the significand, one to round on, one more to spare.
    const int shift = divisor.bitLength() - exact.bitLength() + 66;
    const int numeratorLength = exact.bitLength() + shift;
    WideUnsigned quotient;
    WideUnsigned remainder;
    for (int index = numeratorLength - 1; index >= 0; --index) {
      remainder.shiftLeftByOne();
      const int digitsBit = index - shift;
      if (digitsBit >= 0 && exact.bit(digitsBit)) remainder.setBit(0);
      if (remainder >= divisor) {
        remainder.subtract(divisor);
        quotient.setBit(index);
      }
    }
    exact = quotient;
    inexact = !remainder.isZero();
    binaryExponent -= shift;
  }

  const int dropped = std::max(0, exact.bitLength() - 64);
  std::uint64_t significand = exact.bitsFrom(dropped);
  int scale = dropped + binaryExponent;
  if (dropped > 0) {
    const bool roundBit = exact.bit(dropped - 1);
    const bool sticky = inexact || exact.anyBitBelow(dropped - 1);
    if (roundBit && (sticky || (significand & 1U) != 0)) {
      ++significand;
      if (significand == 0) {  // carried out of the top bit
        significand = std::uint64_t{1} << 63;
        ++scale;
      }
    }
  }
  // Converting 64 bits is exact, and so is the power-of-two scaling: the
  // result lies far inside the long double range.
  return std::ldexp(static_cast<long double>(significand), scale);
}

}  // namespace tavir::console
