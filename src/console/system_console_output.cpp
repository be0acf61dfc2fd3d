/*
 * Sends text either as bytes to standard output or, when that is the console, character by
 * character to the display, whose own cursor carries over between calls so that consecutive writes
 * join up.
 */
#include "console/system_console_output.h"

#include "console/console.h"
#include "console/control_codes.h"

namespace tavir::console {
namespace {

void lineFeed(platform::Display& display) {
  if (display.cursorRow() == display.height()) {
    display.scrollUp(1, display.height(), ScreenConsole::attribute);
  } else {
    display.setCursor(display.cursorRow() + 1, display.cursorColumn());
  }
}

}  // namespace

void writeSystemConsole(Console& console, std::string_view text) {
  if (!console.attachment.outputIsConsole) {
    console.writeStandardOutput(text);
    return;
  }
  platform::Display& display = console.platform.display;
  display.hideCursor();
  for (char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    switch (c) {
      case controlCode::carriageReturn: display.setCursor(display.cursorRow(), 1); break;
      case controlCode::lineFeed: lineFeed(display); break;
      case controlCode::bell: display.bell(); break;
      default:
        // A full row leaves the cursor at width+1 and wraps only when another character comes, so
        // on 80 columns a CR LF after the 80th character moves down one row, not two.
        if (display.cursorColumn() > display.width()) {
          display.setCursor(display.cursorRow(), 1);
          lineFeed(display);
        }
        display.putCells(display.cursorRow(), display.cursorColumn(), std::string_view(&ch, 1),
                         ScreenConsole::attribute);
        display.setCursor(display.cursorRow(), display.cursorColumn() + 1);
        break;
    }
  }
}

}  // namespace tavir::console
