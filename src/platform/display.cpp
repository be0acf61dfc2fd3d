#include "platform/display.h"

#include <algorithm>

namespace tavir::platform {

Display::Display(int width, int height, DisplaySink* sink)
    : width_(width),
      height_(height),
      sink_(sink),
      cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

Display::Cell Display::cell(int row, int column) const { return cells_[cellIndex(row, column)]; }

std::string Display::rowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(width_));
  for (int column = 1; column <= width_; ++column) text.push_back(static_cast<char>(cell(row, column).character));
  return text;
}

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
  if (sink_) sink_->rowsBlanked(top, bottom, attribute);
}

void Display::setCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, height_);
  cursorColumn_ = std::clamp(column, 1, width_ + 1);
  if (sink_) sink_->cursorChanged(cursorRow_, cursorColumn_, cursorVisible_, cursorShape_);
}

void Display::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
  if (sink_) sink_->cursorChanged(cursorRow_, cursorColumn_, cursorVisible_, cursorShape_);
}

void Display::hideCursor() {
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
