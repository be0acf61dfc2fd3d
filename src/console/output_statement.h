#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "console/output_channel.h"

namespace tavir::console {

class Console;

// Output statements: items on one channel (the screen unless the statement
// began with selectPrinter), each staying on the line or ending it; an
// ended line ends the statement. Every operation takes the caller's place in
// the program, which a failure report names.

// A text item: moved to a fresh line first when it does not fit in the rest
// of the line (and the line is not empty).
void printText(Console& console, std::string_view text, ItemEnding ending,
               std::source_location site = std::source_location::current());
// A number item, through the statement's numeric template; never moved.
void printNumber(Console& console, float value, ItemEnding ending,
                 std::source_location site = std::source_location::current());
// Moves to column n of the current channel, starting a new line when the
// column is already past it.
void tabToColumn(Console& console, std::int16_t n, std::source_location site = std::source_location::current());
// The rest of the statement's numbers go through this template.
void setTemplate(Console& console, std::string_view templateText,
                 std::source_location site = std::source_location::current());
// The rest of the statement goes to the printer, opened on first use.
void selectPrinter(Console& console, std::source_location site = std::source_location::current());
// Closes a statement whose last item stayed on the line. Writes nothing.
void endStatement(Console& console);

}  // namespace tavir::console
