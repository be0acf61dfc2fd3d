#include "console/numeric_field.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "arithmetic/unsigned_128.h"
#include "console/decimal_digits.h"

namespace tavir::console {

namespace {

// Up to this many positions too wide a value is still written in full after the "%".
constexpr int maxFullExcess = 4;

// The digit at `index` of the digit string, "0" past its end.
char digitAt(const DecimalDigits& value, int index) {
  if (index < 0 || index >= static_cast<int>(value.digits.size())) return '0';
  return value.digits[static_cast<std::size_t>(index)];
}

bool isZero(const DecimalDigits& value) { return value.digits == "0"; }

// "%", sign or blank, mantissa with one left position kept for the sign, then E±pp. Rounded
// from the unrounded digits so the exponent is the value's own power of ten.
std::string exponentialForm(const DecimalDigits& exact, const NumericField& field) {
  // Narrow fields still get one digit before the point.
  const int before = std::max(field.left - 1, 1);
  const DecimalDigits rounded = roundToSignificantDigits(exact, before + field.decimals);
  const int power = rounded.exponent - before;

  std::string text = "%";
  text += exact.negative ? '-' : ' ';
  for (int i = 0; i < before; ++i) text += digitAt(rounded, i);
  if (field.hasPoint) {
    text += '.';
    for (int j = 0; j < field.decimals; ++j) text += digitAt(rounded, before + j);
  }
  text += 'E';
  text += power >= 0 ? '+' : '-';
  const std::string magnitude = std::to_string(std::abs(power));
  if (magnitude.size() < 2) text += '0';
  text += magnitude;
  return text;
}

using arithmetic::Unsigned128;

constexpr int significantDigits = 16;
constexpr int mostIntegerRouteDecimals = 7;

constexpr std::array<std::uint64_t, 20> powersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

int decimalLength(std::uint64_t n) {
  int length = 1;
  while (length < 20 && n >= powersOfTen[static_cast<std::size_t>(length)]) ++length;
  return length;
}

}  // namespace

int NumericField::width() const { return left + (hasPoint ? 1 : 0) + decimals; }

namespace {

// At most 24 positions of field, a "%", a sign, 20 digits, the point and 7
// decimals.
using FieldText = std::array<char, 64>;

// The same rounding as the digit route, in one step: the value rounded to 16
// significant digits and then to the field's decimals, both half away from
// zero, is the value rounded to the decimals once with the half-way point
// moved down by half a unit of the 16th digit. Writes the field into `text`
// and gives its length, or nothing where the route doesn't apply.
std::optional<std::size_t> byIntegers(float value, const NumericField& field, FieldText& text) {
  const int decimals = field.decimals;
  if (decimals > mostIntegerRouteDecimals || (!field.hasPoint && decimals != 0)) return std::nullopt;

  const bool negative = value < 0;
  std::uint64_t shown = 0;  // the shown magnitude in units of the last decimal
  if (value != 0) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const int storedExponent = static_cast<int>((bits >> 23) & 0xFFU);
    // magnitude = significand / 2^fractionBits, with 0 <= fractionBits <= 63.
    const int fractionBits = 150 - storedExponent;
    if (storedExponent == 0 || fractionBits < 0 || fractionBits > 63) return std::nullopt;
    const std::uint64_t significand = (bits & 0x7FFFFFU) | 0x800000U;

    // Decimal places of the 16th significant digit.
    int lastPlace = 0;
    const std::uint64_t whole = significand >> fractionBits;
    if (whole != 0) {
      lastPlace = significantDigits - decimalLength(whole);
    } else {
      int zeros = 0;  // after the point, before the first significant digit
      while (Unsigned128::product(significand, powersOfTen[static_cast<std::size_t>(zeros) + 1]) <
             Unsigned128(std::uint64_t{1} << fractionBits)) {
        ++zeros;
      }
      lastPlace = significantDigits + zeros;
    }
    // lastPlace >= 8 > decimals: the first rounding is always below the second.
    const int gap = lastPlace - decimals;

    const std::uint64_t scaled = significand * powersOfTen[static_cast<std::size_t>(decimals)];
    const std::uint64_t below = scaled >> fractionBits;
    const std::uint64_t rest = fractionBits == 0 ? 0 : scaled & ((std::uint64_t{1} << fractionBits) - 1);
    // Round up when rest / 2^fractionBits >= (1 - 10^-gap) / 2. Where 10^-gap
    // times 2^(fractionBits-1) is below one unit of rest, that is rest >= half.
    bool up = false;
    if (fractionBits > 0) {
      const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
      if (gap >= 20 || powersOfTen[static_cast<std::size_t>(gap)] > half) {
        up = rest >= half;
      } else {
        const std::uint64_t power = powersOfTen[static_cast<std::size_t>(gap)];
        up = Unsigned128::product(2 * rest, power) >= Unsigned128::product(std::uint64_t{1} << fractionBits, power - 1);
      }
    }
    shown = below + (up ? 1 : 0);
  }

  const std::uint64_t unit = powersOfTen[static_cast<std::size_t>(decimals)];
  const std::uint64_t integerPart = shown / unit;
  const int integerDigits = integerPart != 0 ? decimalLength(integerPart) : 0;
  const int signWidth = negative ? 1 : 0;
  const int excess = integerDigits + signWidth - field.left;
  if (excess > maxFullExcess) return std::nullopt;

  std::size_t length = 0;
  if (excess <= 0) {
    const bool leadingZero = integerDigits == 0 && excess < 0;
    const auto blanks = static_cast<std::size_t>(-excess - (leadingZero ? 1 : 0));
    std::fill_n(text.begin(), blanks, ' ');
    length = blanks;
    if (negative) text[length++] = '-';
    if (leadingZero) text[length++] = '0';
  } else {
    text[length++] = '%';
    if (negative) text[length++] = '-';
  }
  length += static_cast<std::size_t>(integerDigits);
  std::size_t place = length;
  for (std::uint64_t n = integerPart; n != 0; n /= 10) text[--place] = static_cast<char>('0' + n % 10);
  if (field.hasPoint) {
    text[length++] = '.';
    std::uint64_t fraction = shown % unit;
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10) {
      text[length + static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
    }
    length += static_cast<std::size_t>(decimals);
  }
  return length;
}

// The field's text as a string, taken a byte at a time: the bytes were just
// stored one by one, and a wider load of them would wait for the stores.
std::string asString(const FieldText& text, std::size_t length) {
  std::string result(length, ' ');
  for (std::size_t i = 0; i < length; ++i) result[i] = text[i];
  return result;
}

}  // namespace

std::string formatNumericField(float value, const NumericField& field) {
  FieldText text;
  if (const std::optional<std::size_t> length = byIntegers(value, field, text)) return asString(text, *length);
  return formatNumericFieldByDecimalDigits(value, field);
}

std::optional<std::string> formatNumericFieldByIntegers(float value, const NumericField& field) {
  FieldText text;
  if (const std::optional<std::size_t> length = byIntegers(value, field, text)) return asString(text, *length);
  return std::nullopt;
}

std::string formatNumericFieldByDecimalDigits(float value, const NumericField& field) {
  const DecimalDigits exact = toDecimalDigits(value);
  const DecimalDigits shown = roundToSignificantDigits(exact, exact.exponent + field.decimals);

  const int integerDigits = (!isZero(shown) && shown.exponent > 0) ? shown.exponent : 0;
  // The sign comes from the value before rounding: -0.04 under one decimal shows as "-0.0".
  const int signWidth = exact.negative ? 1 : 0;
  const int excess = integerDigits + signWidth - field.left;

  if (excess > maxFullExcess) return exponentialForm(exact, field);

  std::string text;
  if (excess <= 0) {
    const bool leadingZero = integerDigits == 0 && excess < 0;
    text.append(static_cast<std::size_t>(-excess - (leadingZero ? 1 : 0)), ' ');
    if (exact.negative) text += '-';
    if (leadingZero) text += '0';
  } else {
    text += '%';
    if (exact.negative) text += '-';
  }

  // With integer digits the exponent equals their count, so digit i of the string has place
  // value 10^(exponent-1-i) in every case; a zero result yields only "0" digits.
  for (int i = 0; i < integerDigits; ++i) text += digitAt(shown, i);
  if (field.hasPoint) {
    text += '.';
    for (int place = 1; place <= field.decimals; ++place) {
      text += digitAt(shown, shown.exponent - 1 + place);
    }
  }
  return text;
}

}  // namespace tavir::console
