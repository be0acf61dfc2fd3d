#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::platform {

enum class CursorShape { underline, block };

// Receives every change of a Display, in order; the terminal renderer is one.
class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  virtual void cellsChanged(int row, int column, std::string_view bytes, std::uint8_t attribute) = 0;
  virtual void rowsScrolledUp(int top, int bottom, std::uint8_t attribute) = 0;
  virtual void rowsBlanked(int top, int bottom, std::uint8_t attribute) = 0;
  // Rows 1..bottom were blanked, and the first `usedRows` of them, which held
  // something, are to go into the terminal's history first.
  virtual void rowsClearedIntoHistory(int bottom, int usedRows, std::uint8_t attribute) {
    (void)usedRows;
    rowsBlanked(1, bottom, attribute);
  }
  // The cursor stands at (row, column), column 1..width+1; shown or hidden.
  // A sink that reads the cursor from the Display when it flushes, as the
  // terminal renderer does, need not follow it.
  virtual void cursorChanged(int /*row*/, int /*column*/, bool /*visible*/, CursorShape /*shape*/) {}
  virtual void bell() = 0;
  // End of a burst: everything gathered so far goes to the terminal now.
  virtual void flush() = 0;
};

// The text display: a grid of cells, each a byte and a colour attribute, and
// a cursor. This grid is the model every test reads back; a sink, when one
// is attached, mirrors each change onto a real terminal.
class Display {
 public:
  struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  Display(int width, int height, DisplaySink* sink = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }

  // Rows and columns count from 1.
  Cell cell(int row, int column) const;
  // The characters of one row, all `width` of them (trailing blanks kept).
  std::string rowText(int row) const;

  // Puts bytes into consecutive cells of one row from `column`; bytes that
  // would pass the last column are dropped (callers place by rows).
  void putCells(int row, int column, std::string_view bytes, std::uint8_t attribute);
  // Moves rows top+1..bottom up by one; row bottom becomes blank.
  void scrollUp(int top, int bottom, std::uint8_t attribute);
  void blankRows(int top, int bottom, std::uint8_t attribute);
  // As blankRows(1, bottom), for a clear whose rows stay in the terminal's
  // history: the sink learns how many of them held something.
  void clearRowsIntoHistory(int bottom, std::uint8_t attribute);
  // Whether every cell of the row is a blank in the default colours.
  bool rowBlank(int row) const;

  // The terminal now has `height` rows (2 or more; the width stays). The last
  // row keeps its content and is the last row again; the rows above it keep
  // theirs from the top. A shrink drops first the blank rows below the
  // cursor and below what was written last, then rows from the top, so that
  // the cursor's row stays in view. No sink call: the caller repaints.
  // With `shift`, the terminal has told how it moved its rows: a positive
  // shift is that many rows come in above (pulled from its history), which
  // come in blank and move the content down; a negative one is that many
  // rows of the top moved into its history, which go, the same height or
  // not. Then rows from the bottom go as far as the cursor allows. Returns
  // how many rows of the top were dropped.
  int resize(int height, std::optional<int> shift = std::nullopt);
  // For a terminal without a history: the rows a resize drops from the top
  // are kept above the text, so that a later growth can show them again.
  // A scroll of the top row moves the newest of them up (the oldest goes);
  // a blank or clear from the top forgets them.
  void keepRowsDroppedAbove() { keepsRowsAbove_ = true; }
  // Brings back the newest of those rows above the text, as far as the
  // rows below the cursor and below what was written last are free: the
  // content and the cursor move down. No sink call: the caller repaints.
  // Returns how many rows came back.
  int bringBackRowsAbove();

  int cursorRow() const { return cursorRow_; }
  // 1..width+1; width+1 means the row is full.
  int cursorColumn() const { return cursorColumn_; }
  void setCursor(int row, int column);
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }
  void showCursor(CursorShape shape);
  void hideCursor();

  void bell();
  int bellCount() const { return bellCount_; }

  // Ends an output burst (before a wait for a key, and at the end of the run).
  void flush();

 private:
  // Where the cell at 1-based (row, column) lies in cells_, row by row.
  std::size_t cellIndex(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column - 1);
  }

  // Keeps `rows` rows leaving the top from `first` on, the oldest going
  // beyond `room` rows.
  void keepAbove(std::vector<Cell>::const_iterator first, int rows, std::size_t room);

  int width_;
  int height_;
  int tallest_;
  DisplaySink* sink_;
  std::vector<Cell> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::underline;
  int bellCount_ = 0;
  bool keepsRowsAbove_ = false;
  // The rows dropped above the text, oldest first, row by row.
  std::vector<Cell> rowsAbove_;
};

}  // namespace tavir::platform
