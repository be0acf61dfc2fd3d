#include "console/decimal_digits.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "arithmetic/unsigned_128.h"

namespace tavir::console {

namespace {

constexpr int significantDigits = 16;
constexpr std::uint64_t tenToThe16 = 10'000'000'000'000'000ULL;

using arithmetic::Unsigned128;

// A whole number of up to 192 bits, least significant limb first: wide enough for a 24-bit
// significand times 5^60, the largest power of five a float's conversion needs.
struct Unsigned192 {
  std::array<std::uint64_t, 3> limb{};

  bool bit(int at) const { return ((limb[static_cast<std::size_t>(at / 64)] >> (at % 64)) & 1U) != 0; }

  // The 64 bits from bit `at` up; the bits above them must be zero.
  std::uint64_t bitsFrom(int at) const {
    const auto word = static_cast<std::size_t>(at / 64);
    const int offset = at % 64;
    std::uint64_t bits = limb[word] >> offset;
    if (offset != 0 && word + 1 < limb.size()) bits |= limb[word + 1] << (64 - offset);
    return bits;
  }
};

constexpr Unsigned192 multiply(const Unsigned192& number, std::uint64_t factor) {
  Unsigned192 product;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < number.limb.size(); ++i) {
    const Unsigned128 step = Unsigned128::product(number.limb[i], factor) + carry;
    product.limb[i] = step.low();
    carry = step.high();
  }
  return product;
}

// The smallest subnormal (2^-149, about 1.4e-45) is scaled up by 10^60 at most, the largest
// float (about 3.4e38) down by 10^23 at most.
constexpr int largestUpScale = 60;
constexpr int largestDownScale = 23;

constexpr std::array<Unsigned192, largestUpScale + 1> powersOfFive = [] {
  std::array<Unsigned192, largestUpScale + 1> powers{};
  powers[0].limb[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = multiply(powers[i - 1], 5);
  return powers;
}();

constexpr std::array<Unsigned128, largestDownScale + 1> powersOfTen = [] {
  std::array<Unsigned128, largestDownScale + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// floor(n * log10(2)); 78913 / 2^18 is close enough for every |n| below 1000.
constexpr int floorLog10OfPowerOfTwo(int n) { return (n * 78913) >> 18; }

}  // namespace

DecimalDigits roundToSignificantDigits(const DecimalDigits& value, int count) {
  const int length = static_cast<int>(value.digits.size());
  if (count >= length) return value;

  DecimalDigits result;
  result.negative = value.negative;
  if (count < 0) {
    result.digits = "0";
    return result;
  }

  std::string kept = value.digits.substr(0, static_cast<std::size_t>(count));
  int exponent = value.exponent;
  if (value.digits[static_cast<std::size_t>(count)] >= '5') {
    int at = count - 1;
    while (at >= 0 && kept[static_cast<std::size_t>(at)] == '9') {
      kept[static_cast<std::size_t>(at)] = '0';
      --at;
    }
    if (at >= 0) {
      ++kept[static_cast<std::size_t>(at)];
    } else {
      // Carry out of the first digit (or nothing kept): the value becomes the next power of ten.
      kept.insert(kept.begin(), '1');
      ++exponent;
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();

  if (kept.empty()) {
    result.digits = "0";
    return result;
  }
  result.digits = std::move(kept);
  result.exponent = exponent;
  return result;
}

DecimalDigits toDecimalDigits(float value) {
  if (value == 0.0F) return DecimalDigits{false, "0", 0};

  // magnitude = significand * 2^binaryExponent, exactly.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t storedExponent = (bits >> 23) & 0xFFU;
  std::uint64_t significand = bits & 0x7FFFFFU;
  int binaryExponent = -149;
  if (storedExponent != 0) {
    significand |= 0x800000U;
    binaryExponent = static_cast<int>(storedExponent) - 150;
  }

  // The magnitude lies in [2^(top-1), 2^top); scale it by 10^scale into [10^15, 10^17).
  const int top = static_cast<int>(std::bit_width(significand)) + binaryExponent;
  const int scale = significantDigits - 1 - floorLog10OfPowerOfTwo(top - 1);

  // floor(magnitude * 10^scale), and whether the dropped fraction is a half or more.
  std::uint64_t scaled = 0;
  bool halfOrMore = false;
  if (scale >= 0) {
    // magnitude * 10^scale = significand * 5^scale * 2^(binaryExponent + scale).
    const Unsigned192 product = multiply(powersOfFive[static_cast<std::size_t>(scale)], significand);
    const int shift = -(binaryExponent + scale);
    if (shift <= 0) {
      scaled = product.limb[0] << -shift;
    } else {
      scaled = product.bitsFrom(shift);
      halfOrMore = product.bit(shift - 1);
    }
  } else {
    // Here the magnitude is a whole number below 2^128.
    const Unsigned128 whole = Unsigned128(significand) << binaryExponent;
    const Unsigned128 divisor = powersOfTen[static_cast<std::size_t>(-scale)];
    const Unsigned128::Division division = Unsigned128::divided(whole, divisor);
    scaled = division.quotient.low();
    halfOrMore = (division.remainder << 1) >= divisor;
  }

  // Round half away from zero to 16 digits. With 17 digits the dropped digit alone decides,
  // since `scaled` is already the floor.
  int exponent = significantDigits - scale;
  std::uint64_t rounded = scaled;
  if (scaled >= tenToThe16) {
    rounded = scaled / 10 + (scaled % 10 >= 5 ? 1 : 0);
    ++exponent;
  } else if (halfOrMore) {
    ++rounded;
  }
  if (rounded == tenToThe16) {
    rounded = tenToThe16 / 10;
    ++exponent;
  }

  while (rounded % 10 == 0) rounded /= 10;
  char text[significantDigits];
  int length = 0;
  for (; rounded != 0; rounded /= 10) {
    text[significantDigits - 1 - length++] = static_cast<char>('0' + rounded % 10);
  }

  DecimalDigits result;
  result.negative = std::signbit(value);
  result.digits.assign(text + significantDigits - length, static_cast<std::size_t>(length));
  result.exponent = exponent;
  return result;
}

}  // namespace tavir::console
