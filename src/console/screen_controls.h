#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/control_codes.h"

namespace tavir::console {

// The bytes the screen acts on rather than shows: BEL, TAB, LF, VT, FF, CR
// and the four cursor moves 28 to 31.
constexpr bool isScreenControl(std::uint8_t c) {
  return c == controlCode::bell || (c >= controlCode::tab && c <= controlCode::carriageReturn) ||
         (c >= controlCode::cursorRight && c <= controlCode::cursorDown);
}

// The index of the first screen control in text at or after `from`, or
// text.size() when there is none.
std::size_t findScreenControl(std::string_view text, std::size_t from = 0);

}  // namespace tavir::console
