#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace tavir::console {

class Console;

// Blanks the text view (the bottom row keeps its content); cursor to row 1, column 1.
void clearScreen(Console& console);
// Row 1..height (the bottom row allowed), column 1..width; anything else is
// error 5 and the cursor stays.
void setCursor(Console& console, int row, int column, std::source_location site = std::source_location::current());
// The bell, on the console's output.
void beep(Console& console);
// count copies of the first character of text; error 5 for an empty text or
// a negative count.
std::string repeatChar(Console& console, std::int16_t count, std::string_view text,
                       std::source_location site = std::source_location::current());
// The one-character text of a code 0..255; error 5 otherwise.
std::string charFromCode(Console& console, int code, std::source_location site = std::source_location::current());

}  // namespace tavir::console
