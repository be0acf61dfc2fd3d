#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavir::console {

// The bytes the screen acts on rather than shows: BEL, TAB, LF, VT, FF, CR
// and the four cursor moves 28 to 31.
constexpr bool isScreenControl(std::uint8_t c) {
  return c == 7 || (c >= 9 && c <= 13) || (c >= 28 && c <= 31);
}

// The index of the first screen control in text at or after `from`, or
// text.size() when there is none. Scans eight bytes at a time.
std::size_t findScreenControl(std::string_view text, std::size_t from = 0);

}  // namespace tavir::console
