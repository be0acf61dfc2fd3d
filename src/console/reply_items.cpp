#include "console/reply_items.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "arithmetic/decimal_to_extended.h"
#include "arithmetic/extended_to_double.h"

namespace tavir::console {
namespace {

constexpr char blank = ' ';
constexpr char doubleQuote = '"';

// Digits beyond these are dropped, not rounded; 19 decimal digits always fit
// in 64 bits.
constexpr int significantDigitLimit = 19;

// The half-way point between the largest finite single and 2^128. A double
// at or above it rounds (ties to even) to infinity as a single.
constexpr double singleOverflowThreshold = std::bit_cast<double>(std::uint64_t{0x47EFFFFFF0000000});
static_assert(singleOverflowThreshold == 0x1.ffffffp+127);

std::size_t skipBlanks(std::string_view reply, std::size_t position) {
  while (position < reply.size() && reply[position] == blank) ++position;
  return position;
}

bool isDecimalDigit(char character) { return character >= '0' && character <= '9'; }

char upperCase(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

struct TerminatorAt {
  Terminator terminator;
  std::size_t next = 0;
};

// `position` stands after the item and its trailing blanks.
TerminatorAt terminatorAt(std::string_view reply, std::size_t position) {
  if (position >= reply.size()) return {{Terminator::Kind::endOfReply, 0}, reply.size()};
  if (reply[position] == ',') return {{Terminator::Kind::comma, 0}, position + 1};
  return {{Terminator::Kind::other, upperCase(reply[position])}, position + 1};
}

bool isTypeSuffix(char character) {
  return character == '!' || character == '#' || character == '%' || character == '&' || character == '@';
}

NumberItem failed(ErrorNumber number) {
  NumberItem item;
  item.error = number;
  return item;
}

// The type suffix, if any, at `position` (directly or after blanks), then the
// terminator. `suffixFits` says whether the number may carry a suffix.
NumberItem finishNumber(std::string_view reply, std::size_t position, float value, const auto& suffixFits) {
  position = skipBlanks(reply, position);
  if (position < reply.size() && isTypeSuffix(reply[position])) {
    if (!suffixFits(reply[position])) return failed(ErrorNumber::typeMismatch);
    position = skipBlanks(reply, position + 1);
  }
  const TerminatorAt end = terminatorAt(reply, position);
  return NumberItem{value, end.terminator, end.next, std::nullopt};
}

// ---- hexadecimal and octal ----

int digitValue(char character, int radix) {
  int value = -1;
  if (isDecimalDigit(character)) value = character - '0';
  else if (upperCase(character) >= 'A' && upperCase(character) <= 'F') value = upperCase(character) - 'A' + 10;
  return value < radix ? value : -1;
}

// `position` stands just after the "&".
NumberItem readRadixNumber(std::string_view reply, std::size_t position) {
  int radix = 8;
  if (position < reply.size() && upperCase(reply[position]) == 'H') {
    radix = 16;
    ++position;
  } else if (position < reply.size() && upperCase(reply[position]) == 'O') {
    ++position;
  }
  bool negative = false;
  if (position < reply.size() && (reply[position] == '+' || reply[position] == '-')) {
    negative = reply[position] == '-';
    ++position;
  }
  // A blank, like any character that is no digit of the radix, ends the number.
  std::uint64_t magnitude = 0;
  for (; position < reply.size(); ++position) {
    const int digit = digitValue(reply[position], radix);
    if (digit < 0) break;
    magnitude = magnitude * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    if (magnitude > 0xFFFFFFFFU) return failed(ErrorNumber::overflow);
  }
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  // 0..FFFF is a 16-bit word, everything else a 32-bit one; a negated value
  // below -2^31 wraps as its 32-bit word does.
  const std::int32_t value = signedValue >= 0 && signedValue <= 0xFFFF
                                 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(signedValue))
                                 : static_cast<std::int32_t>(static_cast<std::uint32_t>(signedValue));
  // A suffix here is taken as after a decimal whole number of the same value:
  // "&" holds every 32-bit value, and "!", "#" and "@" take any.
  const auto suffixFits = [value](char suffix) { return suffix != '%' || (value >= -32768 && value <= 32767); };
  return finishNumber(reply, position, static_cast<float>(value), suffixFits);
}

// ---- decimal ----

struct DecimalNumber {
  bool negative = false;
  std::uint64_t digits = 0;  // the first significant digits as a whole number
  int significantCount = 0;  // all significant digits, dropped ones included
  long scale = 0;            // value = digits * 10^(scale + exponent)
  bool hasPoint = false;
  int digitsAfterPoint = 0;  // as typed, zeros included
  bool hasExponent = false;
  long exponent = 0;  // signed, its magnitude clamped to exponentCap
};

// Far beyond any exponent that can still give a finite or non-zero extended value,
// and small enough that adding the point's shift cannot overflow.
constexpr long exponentCap = 100000;

// Whether the exact typed value, its `digits` times 10^shift (shift >= 0),
// is within the range whose positive end is `positiveLimit`; the negative end
// is one further out. The ranges' ends are below 10^19, so a number of more
// significant digits than fit is out, and any other one fits in 64 bits.
bool typedValueWithin(const DecimalNumber& number, int shift, std::uint64_t positiveLimit) {
  if (number.significantCount + shift > significantDigitLimit) return false;
  std::uint64_t magnitude = number.digits;
  for (int step = 0; step < shift; ++step) magnitude *= 10;
  return magnitude <= positiveLimit + (number.negative ? 1U : 0U);
}

// The suffix rules look at the number as typed, not at its rounded value.
bool suffixFitsDecimal(char suffix, const DecimalNumber& number) {
  const bool wholeNumber = !number.hasPoint && !number.hasExponent;
  switch (suffix) {
    case '%': return wholeNumber && typedValueWithin(number, 0, 32767);
    case '&': return wholeNumber && typedValueWithin(number, 0, 2147483647);
    case '@':
      // -922337203685477.5808 to 922337203685477.5807, counted in
      // ten-thousandths. With at most four places after the point, scale is
      // -4 to 0 whenever the digit count is within the limit.
      return !number.hasExponent && number.digitsAfterPoint <= 4 &&
             typedValueWithin(number, static_cast<int>(number.scale) + 4, 9223372036854775807U);
    default: return true;
  }
}

// Blanks after the number's first character are ignored throughout.
DecimalNumber scanDecimal(std::string_view reply, std::size_t& position) {
  DecimalNumber number;
  const auto at = [&](std::size_t index) { return index < reply.size() ? reply[index] : '\0'; };
  if (at(position) == '+' || at(position) == '-') {
    number.negative = at(position) == '-';
    ++position;
  }
  for (;; ++position) {
    position = skipBlanks(reply, position);
    const char character = at(position);
    if (character == '.' && !number.hasPoint) {
      number.hasPoint = true;
      continue;
    }
    if (!isDecimalDigit(character)) break;
    if (number.hasPoint) ++number.digitsAfterPoint;
    if (character == '0' && number.significantCount == 0) {
      if (number.hasPoint) --number.scale;  // a leading zero only moves the point
      continue;
    }
    ++number.significantCount;
    if (number.significantCount <= significantDigitLimit) {
      number.digits = number.digits * 10 + static_cast<unsigned>(character - '0');
      if (number.hasPoint) --number.scale;
    } else if (!number.hasPoint) {
      ++number.scale;  // a dropped digit still counts for the point
    }
  }
  const char letter = upperCase(at(position));
  if (letter == 'E' || letter == 'D') {
    number.hasExponent = true;
    position = skipBlanks(reply, position + 1);
    bool negativeExponent = false;
    if (at(position) == '+' || at(position) == '-') {
      negativeExponent = at(position) == '-';
      ++position;
    }
    for (;; ++position) {
      position = skipBlanks(reply, position);
      if (!isDecimalDigit(at(position))) break;
      number.exponent = std::min(number.exponent * 10 + (at(position) - '0'), exponentCap);
    }
    if (negativeExponent) number.exponent = -number.exponent;
  }
  return number;
}

NumberItem readDecimalNumber(std::string_view reply, std::size_t position) {
  const DecimalNumber number = scanDecimal(reply, position);
  float value = 0.0F;  // no significant digit: +0 whatever the sign
  if (number.significantCount > 0) {
    const std::optional<arithmetic::ExtendedFloat> extended =
        arithmetic::decimalToExtended(number.digits, number.scale + number.exponent);
    // Checked before each narrowing, so that no infinity is ever formed.
    const std::optional<double> rounded = extended ? arithmetic::roundedToDouble(*extended) : std::nullopt;
    if (!rounded || *rounded >= singleOverflowThreshold) return failed(ErrorNumber::overflow);
    value = static_cast<float>(*rounded);
    if (number.negative) value = -value;
  }
  return finishNumber(reply, position, value, [&number](char suffix) { return suffixFitsDecimal(suffix, number); });
}

}  // namespace

TextItem readTextItem(std::string_view reply, std::size_t position) {
  position = skipBlanks(reply, std::min(position, reply.size()));
  if (position < reply.size() && reply[position] == doubleQuote) {
    const std::size_t closing = reply.find(doubleQuote, position + 1);
    if (closing == std::string_view::npos) {
      return TextItem{std::string(reply.substr(position + 1)), {}, reply.size()};
    }
    const TerminatorAt end = terminatorAt(reply, skipBlanks(reply, closing + 1));
    return TextItem{std::string(reply.substr(position + 1, closing - position - 1)), end.terminator, end.next};
  }
  std::size_t itemEnd = std::min(reply.find(',', position), reply.size());
  const TerminatorAt end = terminatorAt(reply, itemEnd);
  while (itemEnd > position && reply[itemEnd - 1] == blank) --itemEnd;
  return TextItem{std::string(reply.substr(position, itemEnd - position)), end.terminator, end.next};
}

NumberItem readNumberItem(std::string_view reply, std::size_t position) {
  position = skipBlanks(reply, std::min(position, reply.size()));
  if (position < reply.size() && reply[position] == '&') return readRadixNumber(reply, position + 1);
  return readDecimalNumber(reply, position);
}

}  // namespace tavir::console
