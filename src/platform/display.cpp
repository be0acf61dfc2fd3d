/*
 * Keeps a grid of character cells and a cursor in memory and passes changes on to an optional
 * sink. Drawing, scrolling and blanking update the cells first and then tell the sink. rowsAbove_
 * holds rows that left at the top, newest last: resize and scrolling from row 1 feed it, and
 * bringBackRowsAbove takes rows out again. Those two, resize and bringBackRowsAbove, change the
 * cells without telling the sink.
 */
#include "platform/display.h"

#include <algorithm>

namespace tavir::platform {

Display::Display(int width, int height, DisplaySink* sink)
    : width_(width),
      height_(height),
      tallest_(height),
      sink_(sink),
      cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

Display::Cell Display::cell(int row, int column) const { return cells_[cellIndex(row, column)]; }

std::string Display::rowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(width_));
  for (int column = 1; column <= width_; ++column) text.push_back(static_cast<char>(cell(row, column).character));
  return text;
}

// A start outside the grid is ignored and the rest is cut at the row's end: 5 bytes at column 78
// of 80 leave 3. Nothing wraps and the cursor does not move.
void Display::putCells(int row, int column, std::string_view bytes, std::uint8_t attribute) {
  if (row < 1 || row > height_ || column < 1 || column > width_) return;
  const std::size_t room = static_cast<std::size_t>(width_) - static_cast<std::size_t>(column) + 1;
  bytes = bytes.substr(0, std::min(room, bytes.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto& target = cells_[cellIndex(row, column) + i];
    target.character = static_cast<std::uint8_t>(bytes[i]);
    target.attribute = attribute;
  }
  if (sink_ && !bytes.empty()) sink_->cellsChanged(row, column, bytes, attribute);
}

void Display::scrollUp(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, height_);
  if (top > bottom) return;
  const auto rowCells = static_cast<std::ptrdiff_t>(width_);
  auto first = cells_.begin() + (top - 1) * rowCells;
  auto last = cells_.begin() + bottom * rowCells;
  // The room is the number of rows already kept, so the list does not grow here: with 3 kept, the
  // old row 1 comes in and the oldest goes. It must run before the move overwrites that row.
  if (top == 1) keepAbove(first, 1, rowsAbove_.size() / static_cast<std::size_t>(width_));
  std::move(first + rowCells, last, first);
  std::fill(last - rowCells, last, Cell{' ', attribute});
  if (sink_) sink_->rowsScrolledUp(top, bottom, attribute);
}

void Display::blankRows(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, height_);
  if (top > bottom) return;
  const auto rowCells = static_cast<std::ptrdiff_t>(width_);
  std::fill(cells_.begin() + (top - 1) * rowCells, cells_.begin() + bottom * rowCells, Cell{' ', attribute});
  if (top == 1) rowsAbove_.clear();
  if (sink_) sink_->rowsBlanked(top, bottom, attribute);
}

bool Display::rowBlank(int row) const {
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(cellIndex(row, 1));
  return std::all_of(first, first + width_, [](const Cell& cell) { return cell == Cell{}; });
}

void Display::clearRowsIntoHistory(int bottom, std::uint8_t attribute) {
  bottom = std::min(bottom, height_);
  if (bottom < 1) return;
  // Found before the fill wipes the rows, because the sink is told the last row that held
  // something: 10 when row 10 is the lowest one written, 0 when all are blank.
  int used = bottom;
  while (used >= 1 && rowBlank(used)) --used;
  const auto rowCells = static_cast<std::ptrdiff_t>(width_);
  std::fill(cells_.begin(), cells_.begin() + bottom * rowCells, Cell{' ', attribute});
  rowsAbove_.clear();
  if (sink_) sink_->rowsClearedIntoHistory(bottom, used, attribute);
}

// Returns how many rows were dropped at the top. A height below 2 is refused, since one text row
// and the bottom row must remain.
int Display::resize(int height, std::optional<int> shift) {
  if (height < 2 || (height == height_ && shift.value_or(0) == 0)) return 0;
  const int oldText = height_ - 1;
  const int newText = height - 1;
  const bool cursorOnLastRow = cursorRow_ == height_;
  const int cursorTextRow = cursorOnLastRow ? 1 : cursorRow_;
  int dropped = 0;
  int inserted = 0;
  if (shift && *shift > 0) {
    // Rows came in above: the content moves down with the terminal's, as
    // far as the cursor's row stays in view.
    inserted = std::clamp(*shift, 0, std::max(newText - cursorTextRow, 0));
  } else if (shift) {
    // Gone is gone; and the cursor's row stays in view.
    dropped = std::clamp(std::max(-*shift, cursorTextRow - newText), 0, cursorOnLastRow ? oldText : cursorRow_ - 1);
  } else if (newText < oldText) {
    // From 25 to 20 rows, with text down to row 22 and the cursor on row 10, 22 - 19 = 3 rows are
    // dropped. With the cursor on row 2 the limit is 1, and rows 21 and 22 are lost at the bottom.
    int lowest = cursorOnLastRow ? 1 : cursorRow_;
    for (int row = oldText; row > lowest; --row) {
      if (!rowBlank(row)) {
        lowest = row;
        break;
      }
    }
    // The cursor's row is kept before anything written below it.
    dropped = std::clamp(lowest - newText, 0, cursorOnLastRow ? oldText : cursorRow_ - 1);
  }
  std::vector<Cell> cells(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height));
  const auto rowCells = static_cast<std::ptrdiff_t>(width_);
  const int kept = std::max(std::min(newText - inserted, oldText - dropped), 0);
  const auto from = cells_.begin() + dropped * rowCells;
  std::copy(from, from + kept * rowCells, cells.begin() + inserted * rowCells);
  // The bottom row stays the bottom row at the new height, apart from the text rows copied above.
  const auto last = cells_.end() - rowCells;
  std::copy(last, cells_.end(), cells.end() - rowCells);
  tallest_ = std::max(tallest_, height);
  // No more than the tallest window could show again.
  keepAbove(cells_.begin(), dropped, static_cast<std::size_t>(tallest_));
  // keepAbove has to come first, as it copies the dropped rows out of the old cells.
  cells_ = std::move(cells);
  height_ = height;
  cursorRow_ = cursorOnLastRow ? height : std::clamp(cursorRow_ - dropped + inserted, 1, newText);
  return dropped;
}

void Display::keepAbove(std::vector<Cell>::const_iterator first, int rows, std::size_t room) {
  if (!keepsRowsAbove_ || rows <= 0) return;
  const auto rowCells = static_cast<std::size_t>(width_);
  rowsAbove_.insert(rowsAbove_.end(), first,
                    first + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rows) * rowCells));
  // The oldest rows are at the front and go first: with room for 25, 23 kept and 3 added, one
  // goes.
  if (rowsAbove_.size() > room * rowCells)
    rowsAbove_.erase(rowsAbove_.begin(), rowsAbove_.end() - static_cast<std::ptrdiff_t>(room * rowCells));
}

int Display::bringBackRowsAbove() {
  const int text = height_ - 1;
  const bool cursorOnLastRow = cursorRow_ == height_;
  int lowest = cursorOnLastRow ? 0 : cursorRow_;
  for (int row = text; row > lowest; --row) {
    if (!rowBlank(row)) {
      lowest = row;
      break;
    }
  }
  const auto rowCells = static_cast<std::ptrdiff_t>(width_);
  // Fills the blank text rows below the lowest used one: with 24 text rows, row 20 the lowest and
  // 6 rows kept, 4 come back.
  const int back = std::min(text - lowest, static_cast<int>(rowsAbove_.size() / static_cast<std::size_t>(width_)));
  if (back <= 0) return 0;
  const auto textEnd = cells_.begin() + text * rowCells;
  // Copied from the end backward, because the rows move down over themselves: in that example rows
  // 1 to 20 become 5 to 24.
  std::move_backward(cells_.begin(), textEnd - back * rowCells, textEnd);
  std::copy(rowsAbove_.end() - back * rowCells, rowsAbove_.end(), cells_.begin());
  rowsAbove_.erase(rowsAbove_.end() - back * rowCells, rowsAbove_.end());
  if (!cursorOnLastRow) cursorRow_ += back;
  return back;
}

void Display::setCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, height_);
  // One past the last column is allowed: it marks a filled row whose wrap is still to come.
  cursorColumn_ = std::clamp(column, 1, width_ + 1);
  if (sink_) sink_->cursorChanged(cursorRow_, cursorColumn_, cursorVisible_, cursorShape_);
}

void Display::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
  if (sink_) sink_->cursorChanged(cursorRow_, cursorColumn_, cursorVisible_, cursorShape_);
}

void Display::hideCursor() {
  // Hiding a hidden cursor does not reach the sink, so ScreenConsole can call this before it draws
  // without repeated notices.
  if (!cursorVisible_) return;
  cursorVisible_ = false;
  if (sink_) sink_->cursorChanged(cursorRow_, cursorColumn_, cursorVisible_, cursorShape_);
}

void Display::bell() {
  ++bellCount_;
  if (sink_) sink_->bell();
}

void Display::flush() {
  if (sink_) sink_->flush();
}

}  // namespace tavir::platform
