#pragma once

#include <string_view>

namespace tavir::console {

class Console;

// Writes text to standard output as the system's console output does: on the
// display at the cursor with terminal rules (carriage return, line feed, the
// whole display scrolling), or as bytes when standard output is redirected.
// It is used only while the run is ending, when a failing standard output
// no longer ends it (Console::writeStandardOutput).
void writeSystemConsole(Console& console, std::string_view text);

}  // namespace tavir::console
