#include "console/decimal_scaling.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavir::console {

std::optional<long double> decimalToExtended(std::uint64_t digits, long exponent) {
  // The C library's conversion rounds once and exactly. It is handed only
  // this text, digits, "e" and the exponent, never the reply: it would also
  // take "inf", "nan", hexadecimal, leading blanks and the locale's point.
  // The text has no point, so no locale setting can change its reading.
  std::array<char, 48> text{};
  char* const textEnd = text.data() + text.size() - 1;  // the last byte stays the terminating zero
  char* end = std::to_chars(text.data(), textEnd, digits).ptr;
  *end++ = 'e';
  std::to_chars(end, textEnd, exponent);
  errno = 0;
  const long double value = std::strtold(text.data(), nullptr);
  // ERANGE also marks a result below the normal range; that one stands.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace tavir::console
