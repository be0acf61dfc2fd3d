#pragma once

#include <string_view>

namespace tavir::console {

class Console;

// Writes text to standard output as the system's console output does: on the
// display at the cursor with terminal rules (carriage return, line feed, the
// whole display scrolling), or as bytes when standard output is redirected.
// A failing standard output does not end the run: it is already ending when
// this is used (Console::writeStandardOutputWhileEnding).
void writeSystemConsole(Console& console, std::string_view text);

}  // namespace tavir::console
