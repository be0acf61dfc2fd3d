#pragma once

#include "console/output_channel.h"
#include "console/standard_output.h"
#include "platform/display.h"

namespace tavir::console {

// Where what the screen writes shows, chosen once when the run starts.
enum class Echo : std::uint8_t {
  // Standard output is the console: everything goes on the display.
  screen,
  // Standard output is redirected and gets what is written; the display
  // still shows a reply while it is typed, and the reply once more at Enter.
  both,
  // Both standard streams are redirected: standard output gets what is
  // written, and nothing ever shows the display, so it is left alone.
  standardOutput,
};

// The text screen: the cursor, where each character lands, scrolling inside
// the text view (every row but the bottom one) and clearing it. While
// standard output is redirected, writeChar sends to it instead, with its own
// column.
class ScreenConsole final : public OutputChannel {
 public:
  static constexpr std::uint8_t attribute = 7;  // light grey on black

  ScreenConsole(platform::Display& display, StandardOutput& output) : display_(display), output_(output) {}

  // Takes the display as the system left it, with the echo fixed for the
  // run. With the echo on standard output alone, every operation on the
  // display below changes nothing.
  void start(Echo echo);

  int currentColumn() const override;
  int lineWidth() const override { return display_.width(); }
  void newLine() override { writeChar(13); }
  void writeChar(std::uint8_t c) override;
  void writeRun(std::string_view text) override;
  void writePlainRun(std::string_view text) override;

  // As writeChar, but on the display whatever standard output is.
  void writeCharOnScreen(std::uint8_t c);
  // writeCharOnScreen of each character in turn.
  void writeOnScreen(std::string_view text);
  // As writeChar; with the echo on both, on the display as well. The
  // accepted reply and its line end are shown so.
  void writeEchoed(std::uint8_t c);

  void clearScreen();
  // Row 1..height, column 1..width; the caller has checked the ranges.
  void placeCursor(int row, int column);
  void beep();

  // Moves the display cursor back cell by cell, to the last column of the
  // row above from column 1; writes nothing.
  void moveBack(std::size_t cells = 1);
  void showCursor(platform::CursorShape shape);
  void hideCursor();
  // The bottom row, which output and scrolling leave alone: the cells from
  // column 1 on, or blanked.
  void putOnBottomRow(std::string_view cells);
  void blankBottomRow();

  bool outputRedirected() const { return echo_ != Echo::screen; }
  int row() const { return display_.cursorRow(); }
  int column() const { return display_.cursorColumn(); }
  int width() const { return display_.width(); }
  int height() const { return display_.height(); }
  int lastTextRow() const { return display_.height() - 1; }

 private:
  bool displayShown() const { return echo_ != Echo::standardOutput; }
  void screenNewLine();
  void putPrintable(std::uint8_t c);
  void sendRedirected(std::uint8_t c);
  // A stretch without controls, to standard output.
  void sendPrintableRedirected(std::string_view stretch);
  void sendRunRedirected(std::string_view text);
  // `plain`: the text is known to hold no control.
  void putRunOnScreen(std::string_view text, bool plain = false);

  platform::Display& display_;
  StandardOutput& output_;
  Echo echo_ = Echo::screen;
  int redirectedColumn_ = 1;
};

}  // namespace tavir::console
