#include "arithmetic/decimal_to_extended.h"

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <limits>

namespace tavir::arithmetic {
namespace {

// The extended format's range, as powers of two: the exponent of the highest
// and of the lowest normal binade, and that of the smallest denormal's unit.
constexpr long exponentBias = 16383;
constexpr long highestExponent = 16383;
constexpr long lowestNormalExponent = -16382;
constexpr long lowestUnitExponent = lowestNormalExponent - 63;

// Decimal exponents beyond which no digit string of up to 40 digits needs
// working out: 10^4933 is above the largest value (1.19E4932), and below
// 10^-4951 is less than half the smallest denormal (3.65E-4951).
constexpr long overflowingPower = 4933;
constexpr long vanishingPower = -4951;

// A whole number in 32-bit limbs, least significant first: a product of two
// limbs and a carry always fits in 64 bits. The capacity holds the largest
// number the conversion forms, 5^4990 (11587 bits) shifted up by 66 bits
// for a quotient of 66 or 67 bits: 365 limbs, one more for a shift's carry.
class WholeNumber {
 public:
  explicit WholeNumber(std::uint64_t value) {
    for (; value != 0; value >>= 32) limbs_[size_++] = static_cast<std::uint32_t>(value);
  }

  // Only the limbs in use are copied: a number is mostly far below the
  // capacity.
  WholeNumber(const WholeNumber& other) : size_(other.size_) {
    std::copy_n(other.limbs_.begin(), size_, limbs_.begin());
  }
  WholeNumber& operator=(const WholeNumber& other) {
    size_ = other.size_;
    std::copy_n(other.limbs_.begin(), size_, limbs_.begin());
    return *this;
  }
  ~WholeNumber() = default;

  bool isZero() const { return size_ == 0; }

  int bitLength() const {
    if (size_ == 0) return 0;
    return 32 * (size_ - 1) + static_cast<int>(std::bit_width(limbs_[size_ - 1]));
  }

  // Bit positions count from 0, the lowest.
  bool bit(int position) const { return (limb(position / 32) >> offsetIn(position)) & 1U; }

  // Whether any bit below position is set.
  bool anyBitBelow(int position) const {
    const int whole = std::min(position / 32, size_);
    for (int i = 0; i < whole; ++i) {
      if (limbs_[i] != 0) return true;
    }
    const std::uint32_t partMask = (std::uint32_t{1} << offsetIn(position)) - 1;
    return (limb(position / 32) & partMask) != 0;
  }

  // The 64 bits from position low on (zeros past the top).
  std::uint64_t bitsFrom(int low) const {
    const int index = low / 32;
    const unsigned offset = offsetIn(low);
    const std::uint64_t lower = limb(index) | (std::uint64_t{limb(index + 1)} << 32);
    const std::uint64_t upper = limb(index + 2);
    return offset == 0 ? lower : (lower >> offset) | (upper << (64 - offset));
  }

  void setBit(int position) {
    const int index = position / 32;
    for (; size_ <= index; ++size_) limbs_[size_] = 0;
    limbs_[index] |= std::uint32_t{1} << offsetIn(position);
  }

  // this = this * factor + addend
  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiplyByPowerOfFive(long power) {
    constexpr std::uint32_t fiveToThe13 = 1220703125;  // the largest power of five in a limb
    for (; power >= 13; power -= 13) multiplyAdd(fiveToThe13, 0);
    std::uint32_t rest = 1;
    for (; power > 0; --power) rest *= 5;
    multiplyAdd(rest, 0);
  }

  void shiftLeft(int bits) {
    if (size_ == 0) return;
    const int limbShift = bits / 32;
    const int bitShift = bits % 32;
    limbs_[size_] = 0;
    for (int i = size_; i >= 0; --i) {
      const std::uint32_t below = i > 0 && bitShift != 0 ? limbs_[i - 1] >> (32 - bitShift) : 0;
      limbs_[i + limbShift] = (limbs_[i] << bitShift) | below;
    }
    std::fill(limbs_.begin(), limbs_.begin() + limbShift, 0);
    size_ += limbShift + 1;
    trim();
  }

  void shiftRightOne() {
    for (int i = 0; i < size_; ++i) limbs_[i] = (limbs_[i] >> 1) | (limb(i + 1) << 31);
    trim();
  }

  // this = this - other, for other <= this
  void subtract(const WholeNumber& other) {
    std::uint32_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t taken = std::uint64_t{other.limb(i)} + borrow;
      borrow = limbs_[i] < taken ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(limbs_[i] - taken);
    }
    trim();
  }

  // this = this / divisor; gives the remainder
  std::uint32_t divideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t part = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
  }

  int limbCount() const { return size_; }
  std::uint32_t limb(int index) const { return index < size_ ? limbs_[index] : 0; }

  friend std::strong_ordering operator<=>(const WholeNumber& a, const WholeNumber& b) {
    if (a.size_ != b.size_) return a.size_ <=> b.size_;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    }
    return std::strong_ordering::equal;
  }

 private:
  static unsigned offsetIn(int position) { return static_cast<unsigned>(position) % 32; }

  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, 368> limbs_;  // those from size_ on are left unset
  int size_ = 0;                          // limbs in use, the top one non-zero
};

// The quotient; numerator is left holding the remainder.
WholeNumber divide(WholeNumber& numerator, const WholeNumber& divisor) {
  if (divisor.limbCount() == 1) {
    const std::uint32_t remainder = numerator.divideBy(divisor.limb(0));
    WholeNumber quotient = numerator;
    numerator = WholeNumber(remainder);
    return quotient;
  }
  // One quotient bit at a time, from the top: the quotient has at most 67.
  WholeNumber quotient(0);
  const int top = numerator.bitLength() - divisor.bitLength();
  WholeNumber shifted = divisor;
  shifted.shiftLeft(std::max(top, 0));
  for (int position = top; position >= 0; --position) {
    if (numerator >= shifted) {
      numerator.subtract(shifted);
      quotient.setBit(position);
    }
    shifted.shiftRightOne();
  }
  return quotient;
}

ExtendedFloat zero() { return extendedFromWords({0, 0}); }

// (whole + f) * 2^scale, rounded once, where whole is not zero and the
// fraction f, in [0, 1), is not zero exactly when inexact. Takes whole over.
std::optional<ExtendedFloat> rounded(WholeNumber& whole, long scale, bool inexact) {
  // Two bits beyond the significand at least, so that the rounding always
  // has bits to drop.
  const int widening = std::max(0, 66 - whole.bitLength());
  whole.shiftLeft(widening);
  scale -= widening;
  const long top = whole.bitLength() - 1 + scale;
  if (top > highestExponent) return std::nullopt;
  // The exponent of the result's last bit: 64 bits down from the top, but
  // never below the smallest denormal's.
  long unitExponent = std::max(top - 63, lowestUnitExponent);
  // The bits below the last one kept: two at least, and all of them (one
  // past the top, for the rounding bit) where the value is below half the
  // smallest denormal.
  const int dropped = static_cast<int>(std::min<long>(unitExponent - scale, whole.bitLength() + 1));
  std::uint64_t significand = whole.bitsFrom(dropped);
  const bool half = whole.bit(dropped - 1);
  const bool beyondHalf = inexact || whole.anyBitBelow(dropped - 1);
  if (half && (beyondHalf || (significand & 1U) != 0)) {
    if (significand == std::numeric_limits<std::uint64_t>::max()) {
      significand = std::uint64_t{1} << 63;  // carried out into the next binade
      ++unitExponent;
    } else {
      ++significand;
    }
  }
  if (unitExponent + 63 > highestExponent) return std::nullopt;
  // A denormal that rounds up to 2^63 units is the smallest normal value.
  const bool normal = (significand >> 63) != 0;
  const long biased = normal ? unitExponent + 63 + exponentBias : 0;
  return extendedFromWords({static_cast<std::uint16_t>(biased), significand});
}

// Takes digits over.
std::optional<ExtendedFloat> scaledByPowerOfTen(WholeNumber& digits, int digitCount, long exponent) {
  if (digits.isZero()) return zero();
  // The value is at least 10^(digitCount - 1 + exponent) and below
  // 10^(digitCount + exponent).
  if (exponent >= overflowingPower || digitCount - 1 + exponent >= overflowingPower) return std::nullopt;
  if (digitCount + exponent <= vanishingPower) return zero();
  if (exponent >= 0) {
    digits.multiplyByPowerOfFive(exponent);
    return rounded(digits, exponent, false);
  }
  // digits / 5^fifths * 2^-fifths: a quotient of 66 or 67 bits (two beyond
  // the significand and the rounding bit), and the remainder for the rest.
  const long fifths = -exponent;
  WholeNumber divisor(1);
  divisor.multiplyByPowerOfFive(fifths);
  const int shift = divisor.bitLength() - digits.bitLength() + 66;
  if (shift >= 0) {
    digits.shiftLeft(shift);
  } else {
    divisor.shiftLeft(-shift);
  }
  WholeNumber quotient = divide(digits, divisor);
  return rounded(quotient, -fifths - shift, !digits.isZero());
}

int decimalDigitCount(std::uint64_t value) {
  int count = 0;
  for (; value != 0; value /= 10) ++count;
  return count;
}

}  // namespace

std::optional<ExtendedFloat> decimalToExtended(std::uint64_t digits, long exponent) {
  WholeNumber whole(digits);
  return scaledByPowerOfTen(whole, decimalDigitCount(digits), exponent);
}

std::optional<ExtendedFloat> decimalDigitsToExtended(std::string_view digits, long exponent) {
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  WholeNumber whole(0);
  for (const char digit : digits) whole.multiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
  return scaledByPowerOfTen(whole, static_cast<int>(digits.size()), exponent);
}

}  // namespace tavir::arithmetic
