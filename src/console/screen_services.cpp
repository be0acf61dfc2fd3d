/*
 * Checks arguments before the screen or a string uses them, reporting a bad one as an illegal
 * function call at the caller's site.
 */
#include "console/screen_services.h"

#include "console/console.h"
#include "console/termination.h"

namespace tavir::console {

void clearScreen(Console& console) { console.screen.clearScreen(); }

void setCursor(Console& console, int row, int column, std::source_location site) {
  // The bottom row is accepted too, although scrolling leaves it alone.
  if (row < 1 || row > console.screen.height() || column < 1 || column > console.screen.lineWidth()) {
    reportFatalError(console, ErrorNumber::illegalFunctionCall, site);
  }
  console.screen.placeCursor(row, column);
}

void beep(Console& console) { console.screen.beep(); }

std::string repeatChar(Console& console, std::int16_t count, std::string_view text, std::source_location site) {
  // front() needs a non-empty text, and a count of -1 would convert to a huge length. A count of 0
  // is valid and gives an empty string.
  if (text.empty() || count < 0) reportFatalError(console, ErrorNumber::illegalFunctionCall, site);
  return std::string(static_cast<std::size_t>(count), text.front());
}

std::string charFromCode(Console& console, int code, std::source_location site) {
  if (code < 0 || code > 255) reportFatalError(console, ErrorNumber::illegalFunctionCall, site);
  return std::string(1, static_cast<char>(code));
}

}  // namespace tavir::console
