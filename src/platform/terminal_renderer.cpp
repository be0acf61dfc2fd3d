#include "platform/terminal_renderer.h"

#include <algorithm>

#include "platform/cp437_glyphs.h"
#include "platform/terminal_give_back.h"

namespace tavir::platform {
namespace {

constexpr std::string_view autowrapOff = "\x1b[?7l";
constexpr std::string_view cursorHide = "\x1b[?25l";
constexpr std::string_view cursorShow = "\x1b[?25h";
constexpr std::string_view blockCursor = "\x1b[2 q";
constexpr std::string_view underlineCursor = "\x1b[4 q";
constexpr std::string_view resetScrollRegion = "\x1b[r";
constexpr std::string_view defaultRendition = "\x1b[0m";
constexpr std::string_view index =
    "\x1b"
    "D";
constexpr std::string_view eraseLine = "\x1b[2K";
constexpr std::string_view eraseToEndOfLine = "\x1b[K";
constexpr std::uint8_t defaultColours = 7;

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalOutput& output, int width, int height)
    : output_(output),
      width_(width),
      height_(height),
      visibleColumns_(width),
      visibleRows_(height),
      rowsAtLastRepaint_(height),
      shownColumns_(width),
      shownRows_(height) {}

void TerminalRenderer::startIfNeeded() {
  if (started_) return;
  if (historyPending_) {
    // With the whole screen as the scroll region, every line feed on the
    // bottom row puts the top line into the terminal's history: as many as
    // the terminal has rows move all it shows there, and leave it blank.
    // Default colours first, so that a terminal that fills new lines with
    // the current background leaves no colour left by the shell.
    buffer_.append(resetScrollRegion);
    buffer_.append(defaultRendition);
    buffer_.append("\x1b[" + std::to_string(visibleRows_) + ";1H");
    buffer_.append(static_cast<std::size_t>(visibleRows_), '\n');
    terminalRow_.reset();
    terminalColumn_.reset();
    historyTail_.clear();
  }
  buffer_.append(autowrapOff);
  started_ = true;
}

void TerminalRenderer::noteWritten() {
  // The start of the run's drawing has left, with its push into the history.
  if (started_) historyPending_ = false;
}

void TerminalRenderer::hideCursorForDrawing() {
  startIfNeeded();
  if (terminalCursorVisible_ == false) return;
  buffer_.append(cursorHide);
  terminalCursorVisible_ = false;
}

void TerminalRenderer::moveTo(int row, int column) {
  if (terminalRow_ == row && terminalColumn_ == column) return;
  buffer_.append("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  terminalRow_ = row;
  terminalColumn_ = column;
}

void TerminalRenderer::setAttribute(std::uint8_t /*attribute*/) {
  // Every cell is drawn in the terminal's default colours (the header says
  // why); only a terminal whose rendition is unknown needs them set.
  if (terminalAttribute_ == defaultColours) return;
  buffer_.append(defaultRendition);
  terminalAttribute_ = defaultColours;
}

void TerminalRenderer::cellsChanged(int row, int column, std::string_view bytes, std::uint8_t attribute) {
  if (row < 1 || row > height_ || column < 1 || column > width_) return;
  if (!drawsInPlace()) return;
  bytes = bytes.substr(0, std::min(bytes.size(), static_cast<std::size_t>(width_ - column + 1)));
  if (bytes.empty()) return;
  hideCursorForDrawing();
  moveTo(row, column);
  setAttribute(attribute);
  for (const char byte : bytes) buffer_.append(cp437Glyph(static_cast<std::uint8_t>(byte)));
  const int next = column + static_cast<int>(bytes.size());
  // With autowrap off terminals differ in where the cursor rests after the
  // last column; place it again next time.
  if (next > width_) {
    terminalColumn_.reset();
  } else {
    terminalColumn_ = next;
  }
}

void TerminalRenderer::writeBlankRow(int row, std::uint8_t attribute) {
  moveTo(row, 1);
  setAttribute(attribute);
  // Erased cells are blanks in the default colours; the cursor stays.
  buffer_.append(eraseLine);
}

void TerminalRenderer::rowsScrolledUp(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, height_);
  if (top > bottom) return;
  if (!drawsInPlace()) return;
  hideCursorForDrawing();
  if (top < bottom) {
    // Some terminals keep what scrolls off a region at the top in their
    // history too.
    if (top == 1) historyTail_.clear();
    buffer_.append("\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r");
    // Setting the region homes the cursor (or not, by terminal): unknown.
    terminalRow_.reset();
    terminalColumn_.reset();
    moveTo(bottom, 1);
    buffer_.append(index);
    buffer_.append(resetScrollRegion);
    terminalRow_.reset();
    terminalColumn_.reset();
  }
  // The line the scroll brings in is blank in the terminal's own idea of a
  // blank; write it so that it is blank in this attribute everywhere.
  writeBlankRow(bottom, attribute);
}

void TerminalRenderer::rowsBlanked(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, height_);
  if (top > bottom) return;
  if (!drawsInPlace()) return;
  hideCursorForDrawing();
  for (int row = top; row <= bottom; ++row) writeBlankRow(row, attribute);
}

void TerminalRenderer::bell() {
  startIfNeeded();
  buffer_.push_back('\x07');
}

void TerminalRenderer::rowsClearedIntoHistory(int bottom, int usedRows, std::uint8_t attribute) {
  bottom = std::min(bottom, height_);
  usedRows = std::min(usedRows, bottom);
  if (usedRows <= 0) {
    rowsBlanked(1, bottom, attribute);
    return;
  }
  if (bottom < 1 || !drawsInPlace()) return;
  hideCursorForDrawing();
  historyTail_.clear();
  buffer_.append(resetScrollRegion);
  terminalRow_.reset();
  terminalColumn_.reset();
  // New lines come in blank in the default colours.
  setAttribute(defaultColours);
  moveTo(height_, 1);
  buffer_.append(static_cast<std::size_t>(usedRows), '\n');
  // Everything moved up by usedRows. The cleared rows below the used ones
  // were blank already, and the lines that came in are blank: only the rows
  // from below the cleared ones, which the clear left alone, moved into
  // sight and go back to their places.
  for (int row = std::max(1, bottom + 1 - usedRows); row <= height_; ++row) {
    if (row + usedRows <= height_ && !model_->rowBlank(row + usedRows)) writeBlankRow(row, defaultColours);
    if (row > bottom) drawModelRow(row);
  }
}

void TerminalRenderer::drawModelRow(int row) {
  const int columns = std::min(width_, visibleColumns_);
  // Trailing blanks in the default colours are what the terminal has.
  int last = columns;
  while (last >= 1 && model_->cell(row, last) == Display::Cell{' ', defaultColours}) --last;
  if (last == 0) return;
  moveTo(row, 1);
  for (int column = 1; column <= last; ++column) {
    const Display::Cell cell = model_->cell(row, column);
    setAttribute(cell.attribute);
    buffer_.append(cp437Glyph(cell.character));
  }
  if (last + 1 > columns) {
    terminalColumn_.reset();
  } else {
    terminalColumn_ = last + 1;
  }
}

bool TerminalRenderer::drawsInPlace() {
  // The repaint for a size that fits draws it all.
  if (showsNotice()) return false;
  if (!shrunk()) return true;
  repaintPending_ = true;
  return false;
}

void TerminalRenderer::moveToModelCursor() {
  moveTo(std::clamp(model_->cursorRow(), 1, std::min(height_, visibleRows_)),
         std::clamp(model_->cursorColumn(), 1, std::min(width_, visibleColumns_)));
}

void TerminalRenderer::placeVisibleCursor() {
  moveToModelCursor();
  const CursorShape shape = model_->cursorShape();
  if (terminalCursorShape_ != shape) {
    buffer_.append(shape == CursorShape::block ? blockCursor : underlineCursor);
    terminalCursorShape_ = shape;
  }
  if (terminalCursorVisible_ != true) {
    buffer_.append(cursorShow);
    terminalCursorVisible_ = true;
  }
}

void TerminalRenderer::repaint(TerminalSize terminal, std::string notice) {
  if (model_ != nullptr) height_ = model_->height();
  visibleColumns_ = terminal.columns > 0 ? terminal.columns : width_;
  visibleRows_ = terminal.rows > 0 ? terminal.rows : height_;
  notice_ = std::move(notice);
  repaintPending_ = true;
}

void TerminalRenderer::pushGrowthIntoHistory() {
  const int grown = visibleRows_ - rowsAtLastRepaint_;
  rowsAtLastRepaint_ = visibleRows_;
  // What the terminal told it pulled, else as many rows as it grew.
  std::deque<std::optional<std::string>> lines;
  if (shiftMeasured_) {
    lines.swap(owedLines_);
  } else {
    lines.resize(static_cast<std::size_t>(std::max(grown, 0)));
  }
  shiftMeasured_ = false;
  owedLines_.clear();
  // The first drawing's push moves the whole window there anyway.
  if (historyPending_) {
    deferredLines_.clear();
    return;
  }
  // A terminal that cuts has cut the rows of the drawing it pulled into a
  // window too narrow for them: the last of them wait, to go back whole.
  std::size_t now = lines.size();
  if (showsNotice() && !rewrapsOnNarrowing_) {
    std::size_t first = lines.size();
    while (first > 0 && lines[first - 1]) --first;
    const bool cut = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end(),
                                 [this](const auto& line) { return static_cast<int>(line->size()) > visibleColumns_; });
    if (cut) {
      std::vector<std::string> waiting;
      for (std::size_t i = first; i < lines.size(); ++i) waiting.push_back(*lines[i]);
      deferredLines_.insert(deferredLines_.begin(), waiting.begin(), waiting.end());
      now = first;
    }
  }
  if (now > 0) {
    buffer_.append(resetScrollRegion);
    setAttribute(defaultColours);
    buffer_.append("\x1b[" + std::to_string(visibleRows_) + ";1H");
    buffer_.append(now, '\n');
    terminalRow_.reset();
    terminalColumn_.reset();
    for (std::size_t i = 0; i < now; ++i) noteInHistory(lines[i]);
  }
  if (!showsNotice() && !deferredLines_.empty()) {
    pushLinesDrawn(deferredLines_);
    deferredLines_.clear();
  }
}

void TerminalRenderer::pushLinesDrawn(const std::vector<std::string>& lines) {
  // The rows they stood on were drawn over since: draw them again, as many
  // at a time as the window has rows, and push them.
  const int rows = std::max(visibleRows_, 1);
  for (std::size_t first = 0; first < lines.size(); first += static_cast<std::size_t>(rows)) {
    const std::size_t count = std::min(lines.size() - first, static_cast<std::size_t>(rows));
    for (std::size_t i = 0; i < count; ++i) {
      const int row = static_cast<int>(i) + 1;
      moveTo(row, 1);
      setAttribute(defaultColours);
      const std::string& line = lines[first + i];
      const std::size_t shown = std::min(line.size(), static_cast<std::size_t>(std::max(visibleColumns_, 0)));
      for (std::size_t column = 0; column < shown; ++column)
        buffer_.append(cp437Glyph(static_cast<std::uint8_t>(line[column])));
      terminalColumn_ = static_cast<int>(shown) + 1;
      if (static_cast<int>(shown) >= visibleColumns_) terminalColumn_.reset();
      eraseRestOfRow(row);
    }
    buffer_.append(resetScrollRegion);
    buffer_.append("\x1b[" + std::to_string(visibleRows_) + ";1H");
    buffer_.append(count, '\n');
    terminalRow_.reset();
    terminalColumn_.reset();
    for (std::size_t i = 0; i < count; ++i) noteInHistory(lines[first + i]);
  }
}

void TerminalRenderer::noteInHistory(const std::optional<std::string>& line) {
  // Enough for the tallest window's pull.
  constexpr std::size_t kept = 4096;
  if (!line) {
    historyTail_.clear();
    return;
  }
  historyTail_.push_back(*line);
  if (historyTail_.size() > kept) historyTail_.pop_front();
}

int TerminalRenderer::modelRowLength(int row, int columns) const {
  int last = columns;
  while (last >= 1 && model_->cell(row, last) == Display::Cell{' ', defaultColours}) --last;
  return last;
}

std::string TerminalRenderer::modelRowText(int row) const {
  std::string text = model_->rowText(row);
  text.resize(static_cast<std::size_t>(modelRowLength(row, static_cast<int>(text.size()))));
  return text;
}

void TerminalRenderer::pushIntoHistory(int rows) {
  for (int i = 0; i < rows; ++i) {
    const auto row = static_cast<std::size_t>(pushedAtReport_) + static_cast<std::size_t>(i);
    owedLines_.push_back(row < rowsAtReport_.size() ? std::optional<std::string>(rowsAtReport_[row]) : std::nullopt);
  }
}

void TerminalRenderer::eraseRestOfRow(int row) {
  if (terminalRow_ == row && !terminalColumn_) return;  // drawn to the last column
  setAttribute(defaultColours);
  if (terminalRow_ == row && terminalColumn_ != 1) {
    buffer_.append(eraseToEndOfLine);
    return;
  }
  moveTo(row, 1);
  buffer_.append(eraseLine);
}

void TerminalRenderer::drawFrame() {
  repaintPending_ = false;
  // Bells already asked for still sound; every drawing before is redone.
  const auto bells = static_cast<std::size_t>(std::count(buffer_.begin(), buffer_.end(), '\x07'));
  buffer_.clear();
  forgetTerminalState();
  started_ = false;
  hideCursorForDrawing();
  pushGrowthIntoHistory();
  setAttribute(defaultColours);
  // Row by row in place: a terminal may move a cleared screen into its
  // history (tmux, kitty, alacritty and GNU screen do), and each repaint
  // would leave a copy there.
  noticeOnScreen_ = showsNotice();
  if (noticeOnScreen_) {
    for (int row = visibleRows_; row >= 2; --row) eraseRestOfRow(row);
    // The cursor rests at the end of the notice, on the first row, where no
    // terminal pushes anything into its history to keep it in sight.
    moveTo(1, 1);
    // Cut to the window: autowrap is off.
    const std::string shown = notice_.substr(0, static_cast<std::size_t>(std::max(visibleColumns_, 0)));
    buffer_.append(shown);
    terminalColumn_ = static_cast<int>(shown.size()) + 1;
    if (static_cast<int>(shown.size()) >= visibleColumns_) terminalColumn_.reset();
    eraseRestOfRow(1);
  } else if (model_ != nullptr) {
    const int rows = std::min(height_, visibleRows_);
    for (int row = 1; row <= visibleRows_; ++row) {
      if (row <= rows) drawModelRow(row);
      eraseRestOfRow(row);
    }
    // Hidden or not, the cursor rests where the model has it, as the
    // terminal is to keep that row in sight through the next resize.
    moveToModelCursor();
  }
  buffer_.append(bells, '\x07');
}

int TerminalRenderer::cursorReported(int row) {
  if (!expectedCursorRow_) return 0;
  const int moved = row - *expectedCursorRow_;
  expectedCursorRow_ = row;
  shiftMeasured_ = true;
  rowsAtReport_.clear();
  pushedAtReport_ = 0;
  if (moved >= 0) {
    // Pulled down from its history, above everything: its newest lines.
    for (int i = 0; i < moved; ++i) {
      std::optional<std::string> line;
      if (!historyTail_.empty()) {
        line = std::move(historyTail_.back());
        historyTail_.pop_back();
      }
      owedLines_.push_front(std::move(line));
    }
  } else {
    // Pushed from the top: the lines it had pulled, above the rest, go back
    // first; then the rows kept for a later drawing, which the notice drew
    // over (what went instead is not known); then the model's rows.
    if (model_ != nullptr && !noticeOnScreen_)
      for (int i = 1; i <= std::min(model_->height(), *expectedCursorRow_ - moved); ++i)
        rowsAtReport_.push_back(modelRowText(i));
    for (int i = 0; i < -moved; ++i) {
      if (!owedLines_.empty()) {
        noteInHistory(owedLines_.front());
        owedLines_.pop_front();
      } else if (!deferredLines_.empty()) {
        deferredLines_.erase(deferredLines_.begin());
        historyTail_.clear();
      } else {
        const auto index = static_cast<std::size_t>(i);
        noteInHistory(index < rowsAtReport_.size() ? std::optional<std::string>(rowsAtReport_[index]) : std::nullopt);
      }
    }
    pushedAtReport_ = -moved;
  }
  // The notice's rows are not the model's.
  return noticeOnScreen_ ? 0 : moved;
}

int TerminalRenderer::cursorReported(int row, int column, TerminalSize now) {
  if (!expectedCursorRow_) return 0;
  const std::optional<int> pushed = rowsPushedByRewrap(row, column, now);
  if (!pushed) return cursorReported(row);
  expectedCursorRow_ = row;
  shiftMeasured_ = true;
  // The rows wrapped anew are the terminal's now, and the notice is drawn
  // over them (the model is wider than the window): the model rows the
  // terminal pushed are gone, and lines it pulled go back. Of a row it
  // pushed only the first part of, the rest, on its top rows, goes after
  // it, so that the history holds the row whole.
  int gone = 0;
  int rows = 0;
  int rest = 0;
  for (std::size_t i = 0; i + 1 < shownLengths_.size() && rows < *pushed; ++i) {
    const int height = std::max(1, (shownLengths_[i] + now.columns - 1) / now.columns);
    rest = std::max(rows + height - *pushed, 0);
    rows += height;
    gone = static_cast<int>(i) + 1;
  }
  // What it pulled or pushed is wrapped anew: no line of it is known.
  owedLines_.assign(static_cast<std::size_t>(std::max(-*pushed, 0)) + static_cast<std::size_t>(rest), std::nullopt);
  rowsAtReport_.clear();
  pushedAtReport_ = 0;
  historyTail_.clear();
  deferredLines_.clear();
  rewrapsOnNarrowing_ = true;
  const int shift = rewrapDropped_ - gone;
  rewrapDropped_ = gone;
  return shift;
}

std::optional<int> TerminalRenderer::rowsPushedByRewrap(int row, int column, TerminalSize now) const {
  if (noticeOnScreen_ || !shownCursorRow_ || now.columns <= 0 || now.columns >= shownColumns_) return std::nullopt;
  if (shownLengths_.size() != static_cast<std::size_t>(*shownCursorRow_)) return std::nullopt;
  const int columns = now.columns;
  // A cursor beyond the new width: a terminal that cuts puts it on the last
  // column; one that wraps anew puts it where its row now goes on, or at the
  // row's end.
  const bool beyond = shownCursorColumn_ && *shownCursorColumn_ > columns;
  // Wrapping anew only moves the cursor down at the same height; a terminal
  // that cuts moves it only with rows it pushed, pulled or dropped, which
  // cancel out at the same height but for one without a history.
  const bool rewrapped = (now.rows == shownRows_ && row > *shownCursorRow_) || (beyond && column != columns);
  if (!rewrapped && !rewrapsOnNarrowing_) return std::nullopt;
  // Where the cursor would stand in the rows wrapped anew, had the terminal
  // pushed nothing.
  int above = 0;
  for (std::size_t i = 0; i + 1 < shownLengths_.size(); ++i)
    above += std::max(1, (shownLengths_[i] + columns - 1) / columns);
  int piece = 0;
  if (beyond && column == (*shownCursorColumn_ - 1) % columns + 1) piece = (*shownCursorColumn_ - 1) / columns;
  return above + 1 + piece - row;
}

void TerminalRenderer::noteRowsShown() {
  shownColumns_ = visibleColumns_;
  shownRows_ = visibleRows_;
  shownCursorRow_ = terminalRow_;
  shownCursorColumn_ = terminalColumn_;
  rewrapDropped_ = 0;
  shownLengths_.clear();
  if (noticeOnScreen_ || !terminalRow_ || model_ == nullptr) return;
  const int rows = std::min({*terminalRow_, height_, visibleRows_});
  const int columns = std::min(width_, visibleColumns_);
  for (int row = 1; row <= rows; ++row) shownLengths_.push_back(modelRowLength(row, columns));
  // The cursor on a row below the model's is on none of its rows.
  if (static_cast<int>(shownLengths_.size()) != *terminalRow_) shownLengths_.clear();
}

void TerminalRenderer::noteBurstWritten(bool failed) {
  noteWritten();
  if (failed) {
    expectedCursorRow_.reset();
    shownCursorRow_.reset();
  } else {
    expectedCursorRow_ = terminalRow_;
    noteRowsShown();
  }
}

void TerminalRenderer::prepareBurst() {
  if (beforeFlush_) beforeFlush_();
  if (repaintPending_) drawFrame();
}

void TerminalRenderer::flush() {
  prepareBurst();
  if (model_->cursorVisible() && !showsNotice()) {
    startIfNeeded();
    placeVisibleCursor();
  } else if (terminalCursorVisible_ != false && !buffer_.empty()) {
    hideCursorForDrawing();
  }
  if (buffer_.empty()) return;
  const int error = output_.writeAll(buffer_);
  buffer_.clear();
  noteBurstWritten(error != 0);
  if (error != 0) {
    lastWriteError_ = error;
    // Part of the burst may have gone out: nothing about the terminal is
    // certain any more.
    forgetTerminalState();
    started_ = false;
  }
}

void TerminalRenderer::forgetTerminalState() {
  terminalRow_.reset();
  terminalColumn_.reset();
  terminalAttribute_.reset();
  terminalCursorVisible_.reset();
  terminalCursorShape_.reset();
}

void TerminalRenderer::giveBack() {
  // The last burst leaves with the give-back, a repaint it owes included.
  prepareBurst();
  if (started_ && showsNotice()) {
    // The shell goes on below the notice.
    moveTo(std::min(2, visibleRows_), 1);
  } else if (started_) {
    moveToModelCursor();
  }
  buffer_.append(terminalGiveBackSequence);
  const int error = output_.writeAll(buffer_);
  buffer_.clear();
  noteWritten();
  expectedCursorRow_.reset();
  if (error != 0) lastWriteError_ = error;
  forgetTerminalState();
  started_ = false;
}

}  // namespace tavir::platform
