#include "console/decimal_digits.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavir::console {

namespace {

constexpr int kSignificantDigits = 16;

// A float's exact decimal expansion has at most 112 significant digits (an odd 24-bit
// significand times 5^149), so this many digits reproduce it exactly and rounding them
// ourselves is a single, correct rounding.
constexpr int kExactDigits = 120;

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

  // A float converts to double exactly, and the C library prints a double's exact
  // expansion when asked for enough digits. Layout: d.ddd...de±x
  std::array<char, kExactDigits + 16> text{};
  std::snprintf(text.data(), text.size(), "%.*e", kExactDigits - 1,
                static_cast<double>(std::fabs(value)));

  DecimalDigits exact;
  exact.negative = std::signbit(value);
  exact.digits.reserve(kExactDigits);
  const char* cursor = text.data();
  for (; *cursor != 'e'; ++cursor) {
    if (*cursor != '.') exact.digits += *cursor;
  }
  exact.exponent = std::atoi(cursor + 1) + 1;
  while (exact.digits.back() == '0') exact.digits.pop_back();

  return roundToSignificantDigits(exact, kSignificantDigits);
}

}  // namespace tavir::console
