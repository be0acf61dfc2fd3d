#pragma once

#include <string>

namespace tavir::console {

// A value written in decimal: magnitude = 0.digits * 10^exponent.
// `digits` has 1 to 16 characters, no leading or trailing "0"; a zero is the single digit "0"
// with exponent 0 and is never negative.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// The stored binary value of `value` (finite) rounded half away from zero to 16 significant digits.
DecimalDigits toDecimalDigits(float value);

// Keeps at most `count` significant digits, rounding half away from zero on the digit after them.
// With `count` 0 only a first digit of 5 or more survives, as "1" one place higher; a negative
// `count` means the value lies wholly below the kept places. A result with no digit left is "0"
// with exponent 0; `negative` is carried over unchanged, since a field shows the sign of the
// value before rounding.
DecimalDigits roundToSignificantDigits(const DecimalDigits& value, int count);

}  // namespace tavir::console
