#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace tavir::console {

class Console;

// Shows the prompt and "? ", and asks again ("Redo from start") until the
// reply is exactly one text item; returns it without its surrounding blanks
// (unless quoted).
std::string promptForText(Console& console, std::string_view prompt,
                          std::source_location site = std::source_location::current());
// As promptForText, for one number; "Overflow" or "Type mismatch" come before
// "Redo from start" for a number that cannot be taken.
float promptForNumber(Console& console, std::string_view prompt,
                      std::source_location site = std::source_location::current());
// Shows the prompt (no "? ") and returns the whole reply line as typed.
std::string promptForLine(Console& console, std::string_view prompt,
                          std::source_location site = std::source_location::current());

}  // namespace tavir::console
