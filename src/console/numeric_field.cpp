#include "console/numeric_field.h"

#include <algorithm>
#include <cstdlib>

#include "console/decimal_digits.h"

namespace tavir::console {

namespace {

// Up to this many positions too wide a value is still written in full after the "%".
constexpr int kMaxFullExcess = 4;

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

}  // namespace

int NumericField::width() const { return left + (hasPoint ? 1 : 0) + decimals; }

std::string formatNumericField(float value, const NumericField& field) {
  const DecimalDigits exact = toDecimalDigits(value);
  const DecimalDigits shown = roundToSignificantDigits(exact, exact.exponent + field.decimals);

  const int integerDigits = (!isZero(shown) && shown.exponent > 0) ? shown.exponent : 0;
  // The sign comes from the value before rounding: -0.04 under one decimal shows as "-0.0".
  const int signWidth = exact.negative ? 1 : 0;
  const int excess = integerDigits + signWidth - field.left;

  if (excess > kMaxFullExcess) return exponentialForm(exact, field);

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
