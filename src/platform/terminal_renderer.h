#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace tavir::platform {

// Mirrors a Display onto a VT/ANSI terminal. Changes are turned into escape
// sequences in a buffer and leave in one write at flush(). The renderer keeps
// its belief of the terminal's cursor, attribute and cursor visibility, and
// sends only what changes it; where it cannot be sure (after a scroll region,
// after the last column), it places the cursor again explicitly.
//
// Terminal conventions: autowrap is switched off by the first burst (so the
// last column never wraps; a full row in the model is never left to the
// terminal's pending wrap); the alternate screen is never used; every cell
// byte is sent as its PC glyph in UTF-8, so cell data never reaches the
// terminal as a control code.
//
// Colours: the VGA attribute byte's low nibble is the foreground, bits 4..6
// the background, bit 7 (blink) is ignored. VGA colour order (black, blue,
// green, cyan, red, magenta, brown, light grey) is mapped to the ANSI order;
// foregrounds 0..7 use SGR 30..37, the bright ones 8..15 use 90..97,
// backgrounds use 40..47. Every attribute change is sent in full, starting
// with 0, so attribute 7 is "ESC[0;37;40m".
class TerminalRenderer final : public DisplaySink {
 public:
  // `fd` is the terminal to draw on, with the Display's own size.
  TerminalRenderer(int fd, int width, int height);

  void cellsChanged(int row, int column, std::string_view bytes, std::uint8_t attribute) override;
  void rowsScrolledUp(int top, int bottom, std::uint8_t attribute) override;
  void rowsBlanked(int top, int bottom, std::uint8_t attribute) override;
  void cursorChanged(int row, int column, bool visible, CursorShape shape) override;
  void bell() override;
  void flush() override;

  // Ends the run on the terminal, in one write: what is still gathered, the
  // cursor placed where the model has it (column width at most), then the
  // give-back sequence. Drawing after this starts over as on a fresh terminal.
  void giveBack();

  // The bytes that give the terminal back to the shell.
  static std::string_view giveBackSequence();

  // The SGR sequence for a VGA attribute byte.
  static std::string sgrForAttribute(std::uint8_t attribute);

  // The errno of the last failed write, 0 if none failed. A failed burst is
  // dropped (the display cannot fail for the program); the next one places
  // everything afresh.
  int lastWriteError() const { return lastWriteError_; }

 private:
  void startIfNeeded();
  void hideCursorForDrawing();
  void moveTo(int row, int column);
  void setAttribute(std::uint8_t attribute);
  void writeBlankRow(int row, std::uint8_t attribute);
  void placeVisibleCursor();
  void forgetTerminalState();

  int fd_;
  int width_;
  int height_;
  std::string buffer_;

  // Belief of the terminal; empty means unknown.
  bool started_ = false;
  std::optional<int> terminalRow_;
  std::optional<int> terminalColumn_;
  std::optional<std::uint8_t> terminalAttribute_;
  std::optional<bool> terminalCursorVisible_;
  std::optional<CursorShape> terminalCursorShape_;

  // The model's cursor.
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::underline;

  int lastWriteError_ = 0;
};

}  // namespace tavir::platform
