#pragma once

#include <string>

namespace tavir::console {

class Console;

inline constexpr std::size_t maxReplyLength = 255;

// Lets the user type and edit one reply in place on the screen, from the cell
// where the cursor stands, and returns it when Enter is pressed. A break ends
// the run; so does the end of redirected standard input.
std::string editLine(Console& console);

}  // namespace tavir::console
