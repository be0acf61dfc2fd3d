#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/terminal_output.h"
#include "platform/terminal_size.h"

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
// Colours: the program writes every cell in attribute 7, light grey on
// black, and the renderer draws every cell so: in the terminal's own default
// colours ("ESC[0m"), so that the drawing follows the user's theme and leaves
// no painted cells behind. Blank rows go out as erase sequences. No other
// attribute is ever drawn, so none is mapped to a colour.
//
// A cursor hidden between two bursts stays shown until the next drawing: the
// hide goes out with it, so a reply's cursor costs no write of its own.
//
// Repaint: the whole model in one burst, after a resize or a continue,
// row by row in place (the cursor addressed, each row drawn and erased to
// its end), never by clearing the screen, which some terminals move into
// their history. A terminal that grew since the last repaint may have
// pulled lines of its history down into the window (xterm, rxvt-unicode
// and mlterm do); one that shrank may have pushed the top rows into it.
// Where the terminal's cursor report told how far it moved its content
// (cursorReported), exactly the lines it pulled go back into its history
// before the repaint, and the model drops the rows it pushed. Without a
// report, as many lines as it grew go back, so that the repaint overwrites
// none of the user's: terminals that pull nothing then keep that many rows
// of the drawing in their history, which loses nothing. The renderer
// follows which rows of the drawing were pushed last: a terminal that cuts
// its rows to its width (xterm) and pulls them into a window too narrow for
// them has cut them, and they go back drawn whole, once the model is drawn
// again.
// A terminal that cannot show the whole model shows a one-line notice
// instead, until a repaint for a size that fits.
class TerminalRenderer final : public DisplaySink {
 public:
  // `output` is the terminal to draw on, with the Display's own size.
  TerminalRenderer(TerminalOutput& output, int width, int height);

  void cellsChanged(int row, int column, std::string_view bytes, std::uint8_t attribute) override;
  void rowsScrolledUp(int top, int bottom, std::uint8_t attribute) override;
  void rowsBlanked(int top, int bottom, std::uint8_t attribute) override;
  // The used rows are scrolled into the terminal's history from its last row
  // with the whole screen as the scroll region, as the first drawing does;
  // then the rows are blanked and the rows below redrawn.
  void rowsClearedIntoHistory(int bottom, int usedRows, std::uint8_t attribute) override;
  void bell() override;
  void flush() override;

  // The model: what a repaint draws, and the cursor each burst ends with.
  // Set once the Display exists, before its first flush.
  void setModel(const Display* model) { model_ = model; }
  // Called at the start of every flush; it may ask for a repaint.
  void setBeforeFlush(std::function<void()> beforeFlush) { beforeFlush_ = std::move(beforeFlush); }
  // The run's first drawing starts by moving everything the terminal shows
  // into its scrollback, so the user's earlier output is not erased: the
  // scroll region reset, the cursor to the bottom row, and one line feed for
  // each of the terminal's rows (which leaves the bottom row blank). Once
  // per renderer, for a terminal the run has taken in the foreground.
  void moveScreenToHistoryFirst() { historyPending_ = true; }
  // The next flush draws over every row of the terminal, now of
  // `terminal`'s size, in place: the model again, at the model's height
  // now, then the cursor and its shape. With a `notice`, the terminal cannot
  // show the model: the notice is drawn on the first row instead, the other
  // rows erased, the cursor hidden, and nothing else until the next repaint.
  void repaint(TerminalSize terminal, std::string notice = {});
  bool showsNotice() const { return !notice_.empty(); }

  // The row the terminal's cursor stands on now, as far as the renderer
  // knows: where the last burst left it, or what a report since has told.
  // Empty when unknown (nothing drawn yet, or a write failed).
  std::optional<int> expectedCursorRow() const { return expectedCursorRow_; }
  // The terminal's answer to a cursor position request after a resize: the
  // row its cursor is on. The difference to the expected row is how far the
  // terminal moved its rows: down, for lines it pulled from its history,
  // which go back there at the next repaint; up, for rows of the top it
  // pushed into it. Returns that shift for the model to follow (Display::
  // resize), so that each of its rows stays on the terminal's row: the
  // pulled lines' rows come in blank, the pushed ones go (they are in the
  // history already). 0 while the notice is shown instead of the model.
  int cursorReported(int row);
  // The same, with the report's column and the terminal's size now. A
  // terminal that narrowed below rows it showed either cut them (xterm) or
  // wrapped them anew (tmux, kitty...), and then pushed the wrapped rows
  // that no longer fit above the cursor into its history. Which, the report
  // tells when the cursor moved down although the height did not, or stands
  // elsewhere than the new last column although it was beyond it; else
  // the terminal's kind (setRewrapsOnNarrowing) decides. The pushed rows
  // are counted from the lengths of the rows that burst left: those model
  // rows drop out of it, as after a shrink, and the rest of a row pushed in
  // part follows it into the history at the next repaint.
  int cursorReported(int row, int column, TerminalSize now);
  // Whether the terminal is known to wrap its rows anew on a narrowing.
  void setRewrapsOnNarrowing(bool rewraps) { rewrapsOnNarrowing_ = rewraps; }
  // The model dropped `rows` of its top beyond those the terminal pushed
  // into its history, to keep its cursor's row in view: they go there too,
  // with the next repaint, so that none is lost.
  void pushIntoHistory(int rows);

  // Ends the run on the terminal, in one write: what is still gathered, the
  // cursor placed where the model has it (column width at most), then the
  // give-back sequence. Drawing after this starts over as on a fresh terminal.
  void giveBack();

  // The errno of the last failed write, 0 if none failed. A failed burst is
  // dropped (the display cannot fail for the program); the next one places
  // everything afresh.
  int lastWriteError() const { return lastWriteError_; }

 private:
  void startIfNeeded();
  // After a write: whether the history push is still to be sent.
  void noteWritten();
  void hideCursorForDrawing();
  void moveTo(int row, int column);
  void setAttribute(std::uint8_t attribute);
  void writeBlankRow(int row, std::uint8_t attribute);
  void placeVisibleCursor();
  void forgetTerminalState();
  bool shrunk() const { return showsNotice() || visibleColumns_ < width_ || visibleRows_ < height_; }
  // One row of the model, from column 1 to its last cell that is not a
  // blank in the default colours, on a row the terminal has blank.
  void drawModelRow(int row);
  // After a growth: the lines the terminal may have pulled into the window
  // go back to its history.
  void pushGrowthIntoHistory();
  // False when the terminal is too small to change in place: a repaint is
  // then owed instead.
  bool drawsInPlace();
  void moveToModelCursor();
  // Runs the before-flush action and draws a repaint that is owed.
  void prepareBurst();
  void drawFrame();
  // Erases the row from the cursor on, or all of it when the cursor is on
  // another row; nothing after a drawing up to the last column.
  void eraseRestOfRow(int row);
  void noteBurstWritten(bool failed);
  // A model row's text as drawn: to its last cell that is not a blank.
  std::string modelRowText(int row) const;
  // The length of that text within its first `columns` cells.
  int modelRowLength(int row, int columns) const;
  // A line has gone into the terminal's history: its text, or unknown.
  void noteInHistory(const std::optional<std::string>& line);
  // Draws lines on the top rows and pushes them into the history.
  void pushLinesDrawn(const std::vector<std::string>& lines);
  // The rows the burst left on the terminal, for a report after a resize.
  void noteRowsShown();
  // Whether the report shows, or the terminal's kind says, that it wrapped
  // its rows anew for `columns`; and then the model rows it pushed.
  std::optional<int> rowsPushedByRewrap(int row, int column, TerminalSize now) const;

  TerminalOutput& output_;
  int width_;
  int height_;
  std::string buffer_;
  const Display* model_ = nullptr;
  std::function<void()> beforeFlush_;
  // The part of the model the terminal shows.
  int visibleColumns_;
  int visibleRows_;
  // The terminal's rows at the last repaint (or at the start).
  int rowsAtLastRepaint_;
  std::string notice_;
  bool repaintPending_ = false;
  bool historyPending_ = false;
  // Whether the last repaint drew the notice rather than the model.
  bool noticeOnScreen_ = false;
  // From cursor reports since the last repaint.
  std::optional<int> expectedCursorRow_;
  bool shiftMeasured_ = false;
  // The terminal's top rows that the next repaint pushes into its history,
  // top first (lines it pulled from there, rows the model dropped), each
  // with its text where the renderer knows it.
  std::deque<std::optional<std::string>> owedLines_;
  // The newest lines of the terminal's history, newest last, as far as
  // they are rows of the drawing it or the renderer pushed there; anything
  // else pushed there empties it.
  std::deque<std::string> historyTail_;
  // Rows of the drawing a terminal that cuts pulled into a window too narrow
  // for them, top first: they go back, drawn whole, once the model is drawn.
  std::vector<std::string> deferredLines_;
  // The model's rows from the top at the last report, and how many of them
  // the terminal pushed.
  std::vector<std::string> rowsAtReport_;
  int pushedAtReport_ = 0;
  // What the last burst left: the terminal's size, the cursor, and each row's
  // length up to the cursor's (to its last cell that is not a blank), while
  // it shows the model.
  int shownColumns_;
  int shownRows_;
  std::optional<int> shownCursorRow_;
  std::optional<int> shownCursorColumn_;
  std::vector<int> shownLengths_;
  // Model rows dropped for a re-wrap since that burst.
  int rewrapDropped_ = 0;
  bool rewrapsOnNarrowing_ = false;

  // Belief of the terminal; empty means unknown.
  bool started_ = false;
  std::optional<int> terminalRow_;
  std::optional<int> terminalColumn_;
  std::optional<std::uint8_t> terminalAttribute_;
  std::optional<bool> terminalCursorVisible_;
  std::optional<CursorShape> terminalCursorShape_;

  int lastWriteError_ = 0;
};

}  // namespace tavir::platform
