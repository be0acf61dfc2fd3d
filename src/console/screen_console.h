#pragma once

#include "console/output_channel.h"
#include "platform/display.h"
#include "platform/standard_streams.h"

namespace tavir::console {

class Console;

// The text screen: the cursor, where each character lands, scrolling inside
// the text view (every row but the bottom one) and clearing it. While
// standard output is redirected, writeChar sends to it instead, with its own
// column.
class ScreenConsole final : public OutputChannel {
 public:
  static constexpr std::uint8_t attribute = 7;  // light grey on black

  ScreenConsole(Console& console, platform::Display& display, platform::StandardStreams& streams);

  // Takes the display as the system left it; the redirection is fixed here.
  // With both streams redirected nothing ever shows the display, so the
  // screen leaves it alone from then on: clearing and placing the cursor
  // change nothing (everything else goes to standard output already).
  void start(bool outputRedirected, bool inputRedirected);

  int currentColumn() const override;
  int lineWidth() const override { return display_.width(); }
  void newLine() override { writeChar(13); }
  void writeChar(std::uint8_t c) override;
  void writeRun(std::string_view text) override;

  // As writeChar, but always on the display.
  void writeCharOnScreen(std::uint8_t c);

  void clearScreen();
  // Row 1..height, column 1..width; the caller has checked the ranges.
  void placeCursor(int row, int column);
  void beep();

  // Moves the display cursor one cell back, to the last column of the row
  // above from column 1; writes nothing.
  void moveBack();

  bool outputRedirected() const { return redirected_; }
  int row() const { return display_.cursorRow(); }
  int column() const { return display_.cursorColumn(); }
  int height() const { return display_.height(); }
  int lastTextRow() const { return display_.height() - 1; }
  platform::Display& display() { return display_; }

 private:
  void screenNewLine();
  void putPrintable(std::uint8_t c);
  void sendRedirected(std::uint8_t c);
  void sendRunRedirected(std::string_view text);

  Console& console_;
  platform::Display& display_;
  platform::StandardStreams& streams_;
  bool redirected_ = false;
  bool displayUnread_ = false;
  int redirectedColumn_ = 1;
};

}  // namespace tavir::console
