/*
 * Sends console output either into display cells or to standard output as bytes, as the echo given
 * to start decides. Text for the display is laid out here: wrapping, control actions, and
 * scrolling of the rows above the bottom one. Redirected text has its own column count in
 * redirectedColumn_, since the display cursor does not follow it. Call start before writing,
 * because it sets the echo and brings the cursor into the text view.
 */
#include "console/screen_console.h"

#include <algorithm>

#include "console/screen_controls.h"

namespace tavir::console {

void ScreenConsole::start(Echo echo) {
  echo_ = echo;
  redirectedColumn_ = 1;
  if (!displayShown()) return;
  // A cursor found on the bottom row moves into the text view, with a blank row opened for it: of
  // 25 rows, 25 becomes 24 and rows 1 to 24 scroll up by one.
  if (display_.cursorRow() == display_.height()) {
    display_.setCursor(lastTextRow(), display_.cursorColumn());
    display_.scrollUp(1, lastTextRow(), attribute);
  }
}

// After a filled row on the display this is lineWidth() + 1, since the wrap waits for the next
// printable.
int ScreenConsole::currentColumn() const { return outputRedirected() ? redirectedColumn_ : display_.cursorColumn(); }

void ScreenConsole::writeChar(std::uint8_t c) {
  if (outputRedirected()) {
    sendRedirected(c);
  } else {
    writeCharOnScreen(c);
  }
}

void ScreenConsole::writeRun(std::string_view text) {
  if (!outputRedirected()) {
    putRunOnScreen(text);
    return;
  }
  sendRunRedirected(text);
}

void ScreenConsole::writePlainRun(std::string_view text) {
  if (!outputRedirected()) {
    putRunOnScreen(text, true);
    return;
  }
  sendPrintableRedirected(text);
}

void ScreenConsole::putRunOnScreen(std::string_view text, bool plain) {
  // Printable runs go into the cells a row at a time.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (isScreenControl(c)) {
      writeCharOnScreen(c);
      ++i;
      continue;
    }
    // The wrap is put off until a printable needs the next row. On 80 columns a filled row leaves
    // the cursor at 81, so a carriage return right after it makes one new line, not two.
    if (display_.cursorColumn() > display_.width()) screenNewLine();
    // At column 71 of 80 there is room for 10 cells. After the wrap above it is at least 1, so the
    // loop always moves on.
    const std::size_t room =
        static_cast<std::size_t>(display_.width()) - static_cast<std::size_t>(display_.cursorColumn()) + 1;
    // The run ends at a control or where the row does.
    const std::string_view rowPart = text.substr(0, std::min(text.size(), i + room));
    const std::size_t end = plain ? rowPart.size() : findScreenControl(rowPart, i);
    display_.hideCursor();
    display_.putCells(display_.cursorRow(), display_.cursorColumn(), text.substr(i, end - i), attribute);
    display_.setCursor(display_.cursorRow(), display_.cursorColumn() + static_cast<int>(end - i));
    i = end;
  }
}

void ScreenConsole::writeCharOnScreen(std::uint8_t c) {
  if (!displayShown()) return;
  display_.hideCursor();
  const int row = display_.cursorRow();
  const int column = display_.cursorColumn();
  const int width = display_.width();
  const bool inTextView = row <= lastTextRow();
  switch (c) {
    case controlCode::bell: beep(); return;
    case controlCode::tab:
      // Blanks up to the next of columns 1, 9, 17 and so on, at least one: from column 8 one
      // blank, from column 9 eight.
      do putPrintable(' ');
      while ((display_.cursorColumn() - 1) % 8 != 0);
      return;
    case controlCode::lineFeed:
    case controlCode::carriageReturn: screenNewLine(); return;
    case controlCode::home: display_.setCursor(1, 1); return;
    case controlCode::clear: clearScreen(); return;
    // At or past the last column the move goes on to the next row's start, but without scrolling:
    // on the last text row the cursor stays.
    case controlCode::cursorRight:
      if (column < width) {
        display_.setCursor(row, column + 1);
      } else if (inTextView && row < lastTextRow()) {
        display_.setCursor(row + 1, 1);
      }
      return;
    case controlCode::cursorLeft:
      if (column > 1) {
        display_.setCursor(row, std::min(column, width + 1) - 1);
      } else if (inTextView && row > 1) {
        display_.setCursor(row - 1, width);
      }
      return;
    case controlCode::cursorUp:
      if (inTextView && row > 1) display_.setCursor(row - 1, column);
      return;
    case controlCode::cursorDown:
      if (inTextView && row < lastTextRow()) display_.setCursor(row + 1, column);
      return;
    default: putPrintable(c); return;
  }
}

void ScreenConsole::putPrintable(std::uint8_t c) {
  if (display_.cursorColumn() > display_.width()) screenNewLine();
  const char byte = static_cast<char>(c);
  display_.putCells(display_.cursorRow(), display_.cursorColumn(), std::string_view(&byte, 1), attribute);
  display_.setCursor(display_.cursorRow(), display_.cursorColumn() + 1);
}

void ScreenConsole::screenNewLine() {
  int row = display_.cursorRow();
  if (row == display_.height()) row = lastTextRow();
  // From the last text row or the bottom row the text view scrolls and the cursor takes the freed
  // row; the bottom row keeps its cells.
  if (row >= lastTextRow()) {
    display_.scrollUp(1, lastTextRow(), attribute);
    row = lastTextRow();
  } else {
    ++row;
  }
  display_.setCursor(row, 1);
}

void ScreenConsole::sendPrintableRedirected(std::string_view stretch) {
  if (stretch.empty()) return;
  output_.write(stretch);
  redirectedColumn_ += static_cast<int>(stretch.size());
}

void ScreenConsole::sendRunRedirected(std::string_view text) {
  // Printable stretches go out whole; the rest one by one.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = findScreenControl(text, i);
    sendPrintableRedirected(text.substr(i, end - i));
    if (end == text.size()) return;
    sendRedirected(static_cast<std::uint8_t>(text[end]));
    i = end + 1;
  }
}

void ScreenConsole::sendRedirected(std::uint8_t c) {
  if (c == controlCode::lineFeed || c == controlCode::carriageReturn) {
    // LF and CR each become the full pair, so text holding both bytes gives two line ends, as it
    // does on the display.
    output_.write("\r\n");
  } else {
    const char byte = static_cast<char>(c);
    output_.write(std::string_view(&byte, 1));
  }
  // VT and FF lie between LF and CR: they go out unchanged yet restart the count at 1. The other
  // controls, tab among them, leave the count as it is.
  if (c >= controlCode::lineFeed && c <= controlCode::carriageReturn) {
    redirectedColumn_ = 1;
  } else if (!isScreenControl(c)) {
    ++redirectedColumn_;
  }
}

void ScreenConsole::writeOnScreen(std::string_view text) {
  if (!displayShown()) return;
  for (char c : text) writeCharOnScreen(static_cast<std::uint8_t>(c));
}

void ScreenConsole::writeEchoed(std::uint8_t c) {
  writeChar(c);
  if (echo_ == Echo::both) writeCharOnScreen(c);
}

void ScreenConsole::clearScreen() {
  if (!displayShown()) return;
  display_.hideCursor();
  // What the clear removes stays readable in the terminal's history.
  display_.clearRowsIntoHistory(lastTextRow(), attribute);
  display_.setCursor(1, 1);
}

void ScreenConsole::placeCursor(int row, int column) {
  if (!displayShown()) return;
  display_.hideCursor();
  display_.setCursor(row, column);
}

void ScreenConsole::beep() {
  if (outputRedirected()) {
    output_.write("\a");
  } else {
    display_.bell();
  }
}

// With 80 columns, three cells back from row 3, column 2 pass through 3,1 and 2,80 to 2,79. At row
// 1, column 1 the remaining steps do nothing.
void ScreenConsole::moveBack(std::size_t cells) {
  if (!displayShown()) return;
  for (std::size_t i = 0; i < cells; ++i) {
    const int column = display_.cursorColumn();
    if (column > 1) {
      display_.setCursor(display_.cursorRow(), column - 1);
    } else if (display_.cursorRow() > 1) {
      display_.setCursor(display_.cursorRow() - 1, display_.width());
    }
  }
}

void ScreenConsole::showCursor(platform::CursorShape shape) {
  if (displayShown()) display_.showCursor(shape);
}

void ScreenConsole::hideCursor() {
  if (displayShown()) display_.hideCursor();
}

// putCells cuts the text at the row's width and leaves the cursor where it was.
void ScreenConsole::putOnBottomRow(std::string_view cells) {
  if (displayShown()) display_.putCells(height(), 1, cells, attribute);
}

void ScreenConsole::blankBottomRow() {
  if (displayShown()) display_.blankRows(height(), height(), attribute);
}

}  // namespace tavir::console
