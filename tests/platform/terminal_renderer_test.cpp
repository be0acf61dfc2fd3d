#include "platform/terminal_renderer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437_glyphs.h"
#include "platform/display.h"
#include "platform/linux/fd_io.h"
#include "platform/terminal_give_back.h"

namespace tavir::platform {
namespace {

using namespace std::string_literals;

const std::string esc = "\x1b";
// Turns automatic wrapping off. It opens a burst that takes the terminal over: the first one, and
// those after a give-back, a repaint or a failed write.
const std::string start = esc + "[?7l";
const std::string hide = esc + "[?25l";
const std::string show = esc + "[?25h";
// Attribute 7 is the terminal's own default colours.
const std::string plain = esc + "[0m";
// Erases the whole row without moving the cursor, in the colours then in force. That is why the
// expected strings set the colours before it.
const std::string erase = esc + "[2K";

// A socket that keeps write boundaries: every write is one message.
class WriteRecorder {
 public:
  WriteRecorder() { ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds_); }
  ~WriteRecorder() {
    closeReader();
    ::close(fds_[1]);
  }
  int fd() const { return fds_[1]; }
  // Setting the descriptor to -1 lets the destructor call this again without closing a number
  // twice.
  void closeReader() {
    if (fds_[0] >= 0) ::close(fds_[0]);
    fds_[0] = -1;
  }
  // One string per write since the last call.
  std::vector<std::string> writes() {
    std::vector<std::string> got;
    // A message longer than the buffer would lose its tail, so the buffer is far larger than any
    // burst these tests draw.
    std::vector<char> message(1 << 20);
    for (;;) {
      const ssize_t n = ::recv(fds_[0], message.data(), message.size(), MSG_DONTWAIT);
      // With nothing queued the non-blocking receive fails, which ends the collection instead of
      // hanging the test.
      if (n < 0) return got;
      got.emplace_back(message.data(), static_cast<std::size_t>(n));
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

class TerminalRendererTest : public ::testing::Test {
 protected:
  // The order of these members matters: each is built from the one before it, and destruction runs
  // the other way round.
  WriteRecorder terminal_;
  DescriptorOutput output_{terminal_.fd()};
  TerminalRenderer renderer_{output_, 80, 25};
  Display display_{80, 25, &renderer_};

  // Display and renderer refer to each other, so the second link can be made only once both exist.
  TerminalRendererTest() { renderer_.setModel(&display_); }

  // Returns everything sent since the last read, including bytes that went out before this flush.
  std::vector<std::string> flushed() {
    display_.flush();
    return terminal_.writes();
  }
};

TEST_F(TerminalRendererTest, CellsGoOutAsGlyphsInOneWriteWithTheCursorPlacedFirst) {
  // The zero byte is added as a char because a plain literal would end there. "B" stands in its
  // own literal because it is a hex digit and would be taken into the escape before it.
  display_.putCells(3, 5,
                    "A\x07\x1b"s + '\0' +
                        "\x08"
                        "B",
                    7);
  const auto writes = flushed();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], start + hide + esc + "[3;5H" + plain +
                           "A\xe2\x80\xa2\xe2\x86\x90 \xe2\x97\x98"
                           "B");
}

TEST_F(TerminalRendererTest, SendsOnlyWhatDiffersFromItsBeliefOfTheTerminal) {
  display_.putCells(3, 5, "ab", 7);
  flushed();
  display_.putCells(3, 7, "cd", 7);  // continues where the terminal's cursor is
  display_.putCells(3, 9, "ef", 7);  // and on from there
  display_.putCells(4, 1, "g", 7);   // a new place; the colours stand
  display_.flush();
  display_.flush();  // nothing changed: nothing sent
  const auto writes = terminal_.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], "cdef" + esc + "[4;1Hg");
}

// With wrapping off, the cursor does not move past column 80 after "b" is written there. The
// renderer therefore places it again rather than counting on where it stands.
TEST_F(TerminalRendererTest, AfterTheLastColumnTheCursorIsPlacedAgain) {
  display_.putCells(1, 79, "ab", 7);
  display_.putCells(1, 80, "c", 7);
  const auto writes = flushed();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], start + hide + esc + "[1;79H" + plain + "ab" + esc + "[1;80Hc");
}

TEST_F(TerminalRendererTest, NoCellByteReachesTheTerminalAsAControlCode) {
  std::string expectedText;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<char>(code);
    // Fills four rows of 64 cells: code 200 goes to row 4, column 9. Rows drawn from top to bottom
    // then give the glyphs in code order, as expectedText has them.
    display_.putCells(1 + code / 64, 1 + code % 64, std::string(1, byte), 7);
    expectedText.append(cp437Glyph(static_cast<std::uint8_t>(code)));
  }
  const auto writes = flushed();
  ASSERT_EQ(writes.size(), 1u);
  // Take out the control sequences the renderer means to send; what is left
  // must be exactly the glyphs.
  std::string text;
  const std::string& out = writes[0];
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      // Skips the escape and the bracket, then runs to the final byte; the outer loop steps over
      // that one. Any other kind of escape stays in the text and fails the comparison.
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7e)) ++i;
      continue;
    }
    text.push_back(out[i]);
  }
  EXPECT_EQ(text, expectedText);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed, and the range checks below need values from 0 to 255.
    const auto byte = static_cast<unsigned char>(text[i]);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7f) << "control byte " << int(byte) << " at " << i;
    // In UTF-8 the code points U+0080 to U+009F are 0xc2 followed by 0x80 to 0x9f, and a terminal
    // may obey them as controls. 0xc2 0xa2, the cent sign, passes.
    if (byte == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      EXPECT_FALSE(next >= 0x80 && next <= 0x9f) << "C1 code point at " << i;
    }
  }
}

TEST_F(TerminalRendererTest, ScrollUsesARegionThenPlacesTheCursorAgain) {
  display_.scrollUp(1, 24, 7);
  display_.putCells(24, 1, "z", 7);
  const auto writes = flushed();
  ASSERT_EQ(writes.size(), 1u);
  // The index sequence, ESC D, scrolls only when the cursor is on the region's bottom row, hence
  // the move to row 24 first. Resetting the region sends the cursor home, so it must be placed
  // again before the freed row is erased and "z" written.
  EXPECT_EQ(writes[0], start + hide + esc + "[1;24r" + esc + "[24;1H" + esc + "D" + esc + "[r" + esc + "[24;1H" +
                           plain + erase + "z");
}

// A scroll region needs at least two rows, so for a single row the same call comes down to an
// erase.
TEST_F(TerminalRendererTest, ScrollOfOneRowOnlyBlanksIt) {
  display_.scrollUp(5, 5, 7);
  const auto writes = flushed();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], start + hide + esc + "[5;1H" + plain + erase);
}

TEST_F(TerminalRendererTest, BlankedRowsAreErasedInTheDefaultColours) {
  display_.putCells(1, 1, "x", 7);
  flushed();
  display_.blankRows(2, 3, 7);
  display_.blankRows(4, 4, 7);
  const auto writes = flushed();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], esc + "[2;1H" + erase + esc + "[3;1H" + erase + esc + "[4;1H" + erase);
}

TEST_F(TerminalRendererTest, VisibleCursorIsPlacedAndShapedAtFlushAndHiddenWhileDrawing) {
  display_.setCursor(5, 81);  // a full row shows its cursor on the last column
  display_.showCursor(CursorShape::block);
  // Nothing was drawn, so there is no hide before the placement, and column 81 has become 80.
  EXPECT_EQ(flushed(), std::vector<std::string>{start + esc + "[5;80H" + esc + "[2 q" + show});

  display_.showCursor(CursorShape::underline);
  EXPECT_EQ(flushed(), std::vector<std::string>{esc + "[4 q"});

  display_.putCells(1, 1, "q", 7);
  // The row and column come back after the drawing, but the shape does not: the terminal still has
  // it.
  EXPECT_EQ(flushed(), std::vector<std::string>{hide + esc + "[1;1H" + plain + "q" + esc + "[5;80H" + show});

  // A hide alone waits for the next drawing and leaves with it.
  display_.hideCursor();
  EXPECT_EQ(flushed(), std::vector<std::string>{});
  display_.putCells(1, 2, "r", 7);
  EXPECT_EQ(flushed(), std::vector<std::string>{hide + esc + "[1;2Hr"});
}

TEST_F(TerminalRendererTest, BellIsTheOnlyControlByteAndStaysInOrder) {
  display_.putCells(2, 2, "a", 7);
  display_.bell();
  display_.putCells(2, 3, "b", 7);
  // The bell does not move the cursor, so "b" follows without a placement. It is a separate
  // literal because "\x07b" would be read as the single byte 0x7b.
  EXPECT_EQ(flushed(), std::vector<std::string>{start + hide + esc + "[2;2H" + plain +
                                                "a\x07"
                                                "b"});
}

TEST_F(TerminalRendererTest, GiveBackPlacesTheCursorWhereOutputStoppedInTheSameWrite) {
  display_.putCells(2, 1, "hi", 7);
  display_.setCursor(7, 81);
  renderer_.giveBack();
  // Resetting the region moves the cursor home, so the sequence saves the position before and
  // restores it after. The placement at row 7, column 80 must therefore come ahead of it.
  const std::string giveBack = esc + "7" + esc + "[r" + esc + "8" + esc + "[0m" + esc + "[?7h" + esc + "[0 q" + show;
  EXPECT_EQ(std::string(terminalGiveBackSequence), giveBack);
  EXPECT_EQ(terminal_.writes(),
            std::vector<std::string>{start + hide + esc + "[2;1H" + plain + "hi" + esc + "[7;80H" + giveBack});

  // Drawing afterwards takes the terminal over again from scratch.
  display_.putCells(2, 3, "!", 7);
  EXPECT_EQ(flushed(), std::vector<std::string>{start + hide + esc + "[2;3H" + plain + "!"});
}

// The cursor to the start of a row.
std::string at(int row) { return esc + "[" + std::to_string(row) + ";1H"; }
const std::string eraseRest = esc + "[K";

// Rows erased whole, from `first` to `last` in that order.
std::string erasedRows(int first, int last) {
  std::string rows;
  for (int row = first; first <= last ? row <= last : row >= last; row += first <= last ? 1 : -1)
    rows += at(row) + erase;
  return rows;
}

TEST_F(TerminalRendererTest, RepaintDrawsTheWholeModelInPlaceInOneBurst) {
  display_.putCells(1, 1, "top", 7);
  display_.putCells(3, 2, "ab", 7);
  display_.putCells(3, 4, "c", 7);
  display_.putCells(25, 1, "keys", 7);
  display_.setCursor(3, 5);
  display_.showCursor(CursorShape::block);
  flushed();

  display_.bell();
  renderer_.repaint({100, 30});
  // Five rows more than at the start: five lines go back into the history
  // first. Then every row is written over and erased to its end; the screen
  // is never cleared.
  const std::string frame = start + hide + esc + "[r" + plain + esc + "[30;1H\n\n\n\n\n" + at(1) + "top" + eraseRest +
                            erasedRows(2, 2) + at(3) + " abc" + eraseRest + erasedRows(4, 24) + at(25) + "keys" +
                            eraseRest + erasedRows(26, 30);
  EXPECT_EQ(flushed(), std::vector<std::string>{frame + esc + "[3;5H" + "\x07" + esc + "[2 q" + show});

  // Shrunk below the model: what fits, and every later burst is a repaint.
  // A row drawn to the window's last column needs no erase.
  renderer_.repaint({3, 3});
  EXPECT_EQ(flushed(), std::vector<std::string>{start + hide + plain + at(1) + "top" + erasedRows(2, 2) + at(3) +
                                                " ab" + esc + "[3;3H" + esc + "[2 q" + show});
  display_.putCells(2, 1, "x", 7);
  EXPECT_EQ(flushed(), std::vector<std::string>{start + hide + plain + at(1) + "top" + at(2) + "x" + eraseRest + at(3) +
                                                " ab" + esc + "[3;3H" + esc + "[2 q" + show});
}

TEST(TerminalRendererCursorReport, GivesBackWhatTheTerminalPulledAndTellsHowItMovedItsRows) {
  const struct {
    const char* name;
    int rows;                  // the terminal's rows after the resize
    std::vector<int> reports;  // the cursor's row in each report; none: no report
    int shift;                 // how far the terminal moved its rows, in all
    int givenBack;             // line feeds on the bottom row before the repaint
  } cases[] = {
      {"grown by 15, pulled 10", 40, {24}, 10, 10},
      {"grown, pulled nothing", 40, {14}, 0, 0},
      {"shrunk, pushed 4", 20, {10}, -4, 0},
      {"shrunk, pushed nothing", 20, {14}, 0, 0},
      {"pulled 10, then 6 of them pushed back", 30, {24, 18}, 4, 4},
      {"pushed 3, then pulled 2 of them again", 25, {11, 13}, -1, 2},
      {"no report: as many as it grew", 40, {}, 0, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecorder terminal;
    DescriptorOutput output{terminal.fd()};
    TerminalRenderer renderer{output, 80, 25};
    Display display{80, 25, &renderer};
    renderer.setModel(&display);
    display.putCells(14, 1, "prompt", 7);
    display.setCursor(14, 7);
    display.showCursor(CursorShape::underline);
    display.flush();
    terminal.writes();
    ASSERT_EQ(renderer.expectedCursorRow(), 14);

    int shift = 0;
    for (const int row : c.reports) shift += renderer.cursorReported(row);
    EXPECT_EQ(shift, c.shift);
    renderer.repaint({80, c.rows});
    display.flush();
    const auto writes = terminal.writes();
    ASSERT_EQ(writes.size(), 1u);
    const std::string giveBack =
        c.givenBack > 0 ? esc + "[r" + plain + at(c.rows) + std::string(static_cast<std::size_t>(c.givenBack), '\n')
                        : plain;
    EXPECT_EQ(writes[0].substr(0, (start + hide + giveBack + at(1)).size()), start + hide + giveBack + at(1));
    EXPECT_EQ(renderer.expectedCursorRow(), 14);
  }
}

// A chart's screen: 22 rows of 78 characters, then a shorter question on
// row 23 with the cursor after it, then the blank bottom row. Narrowed to
// 60 columns, each long row takes two rows in a terminal that wraps anew.
TEST(TerminalRendererCursorReport, ANarrowingDropsTheRowsATerminalWrappingAnewPushedWhole) {
  const struct {
    const char* name;
    int cursorColumn;  // where the cursor rests, on row 23
    bool rewraps;      // the terminal's kind says it wraps anew
    int row;           // the report after the narrowing
    int column;
    int columns;  // the width now
    int shift;
    int givenBack;  // line feeds on the bottom row before the notice
  } cases[] = {
      // 22 extra rows above the cursor's, all pushed: 11 model rows.
      {"the cursor kept its row, the kind tells (tmux, rxvt-unicode)", 54, true, 23, 54, 60, -11, 0},
      {"the cursor kept its row, kind unknown: taken as cut", 54, false, 23, 54, 60, 0, 0},
      {"cut, the cursor where it was (xterm)", 54, false, 23, 54, 60, 0, 0},
      // A terminal without a history that shrank, narrowed and grew back
      // before the report: the rows it dropped.
      {"cut, the cursor up by the rows it dropped", 54, false, 20, 54, 60, -3, 0},
      // 21 pushed: 10 rows and the first part of the 11th, whose rest, on
      // the top row now, follows it.
      {"the cursor moved to the bottom row though the height stayed (kitty)", 54, false, 24, 54, 60, -11, 1},
      // Beyond the new width: a cutting terminal puts it on column 60. 23
      // pushed: 11 rows and the first part of the 12th.
      {"the cursor beyond the width went on to its row's next piece", 75, false, 23, 15, 60, -12, 1},
      {"the cursor beyond the width on the last column: cut", 75, false, 23, 60, 60, 0, 0},
      {"wide enough for every row: the row difference alone", 54, true, 23, 54, 79, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecorder terminal;
    DescriptorOutput output{terminal.fd()};
    TerminalRenderer renderer{output, 80, 24};
    Display display{80, 24, &renderer};
    renderer.setModel(&display);
    renderer.setRewrapsOnNarrowing(c.rewraps);
    for (int row = 1; row <= 22; ++row) display.putCells(row, 1, std::string(78, static_cast<char>('a' + row)), 7);
    display.putCells(23, 1, std::string(53, '?'), 7);
    display.setCursor(23, c.cursorColumn);
    display.showCursor(CursorShape::underline);
    display.flush();
    ASSERT_EQ(renderer.expectedCursorRow(), 23);
    EXPECT_EQ(renderer.cursorReported(c.row, c.column, {c.columns, 24}), c.shift);
    EXPECT_EQ(renderer.expectedCursorRow(), c.row);
    terminal.writes();
    renderer.repaint({c.columns, 24}, "narrow");
    display.flush();
    const auto writes = terminal.writes();
    ASSERT_EQ(writes.size(), 1u);
    const std::string giveBack = c.givenBack > 0 ? esc + "[r" + plain + at(24) +
                                                       std::string(static_cast<std::size_t>(c.givenBack), '\n') + at(24)
                                                 : plain + at(24);
    EXPECT_EQ(writes[0].rfind(start + hide + giveBack + erase, 0), 0u) << writes[0];
  }
}

TEST(TerminalRendererCursorReport, RowsThatFitTheNarrowerWindowMoveNothing) {
  WriteRecorder terminal;
  DescriptorOutput output{terminal.fd()};
  TerminalRenderer renderer{output, 80, 24};
  Display display{80, 24, &renderer};
  renderer.setModel(&display);
  renderer.setRewrapsOnNarrowing(true);
  for (int row = 1; row <= 10; ++row) display.putCells(row, 1, "Location name: Dal", 7);
  display.setCursor(10, 19);
  display.showCursor(CursorShape::underline);
  display.flush();
  EXPECT_EQ(renderer.cursorReported(10, 19, {60, 24}), 0);
  // Below the rows, a terminal that pushed two rows of the top for a shorter
  // window still tells so.
  EXPECT_EQ(renderer.cursorReported(8, 19, {60, 22}), -2);
}

// Shrunk to 20 rows and then to 14 (the notice), a terminal pushes ten
// chart rows into its history; grown to 24 rows at 60 columns, it pulls
// them back into a window too narrow for them. One that cuts has cut them:
// they go back drawn whole once the window is wide again. One that wraps
// anew gets them back at once, as it pulled them.
TEST(TerminalRendererCursorReport, ChartRowsPulledIntoANarrowWindowGoBackWholeFromATerminalThatCuts) {
  for (const bool rewraps : {false, true}) {
    SCOPED_TRACE(rewraps ? "wraps anew" : "cuts");
    WriteRecorder terminal;
    DescriptorOutput output{terminal.fd()};
    TerminalRenderer renderer{output, 80, 24};
    Display display{80, 24, &renderer};
    renderer.setModel(&display);
    renderer.setRewrapsOnNarrowing(rewraps);
    auto text = [](int row) { return std::string(78, static_cast<char>('a' + row)); };
    for (int row = 1; row <= 22; ++row) display.putCells(row, 1, text(row), 7);
    display.putCells(23, 1, "question", 7);
    display.setCursor(23, 9);
    display.showCursor(CursorShape::underline);
    display.flush();
    // As the run does after each resize.
    auto resized = [&](int row, int column, TerminalSize size, const std::string& notice) {
      const int shift = renderer.cursorReported(row, column, size);
      const int dropped = display.resize(notice.empty() ? size.rows : display.height(), shift);
      renderer.pushIntoHistory(dropped - std::max(-shift, 0));
      renderer.repaint(size, notice);
      terminal.writes();
      display.flush();
      const auto writes = terminal.writes();
      return writes.empty() ? std::string() : writes[0];
    };
    resized(19, 9, {80, 20}, "");
    resized(13, 9, {80, 14}, "too short");
    const std::string narrow = resized(11, 10, {60, 24}, "too narrow");
    const std::string tenBack = esc + "[r" + plain + at(24) + std::string(10, '\n');
    if (rewraps) {
      EXPECT_EQ(narrow.find(tenBack), 0u + (start + hide).size()) << narrow;
    } else {
      EXPECT_EQ(narrow.find('\n'), std::string::npos) << narrow;
    }
    const std::string wide = resized(1, 10, {80, 24}, "");
    std::string drawnBack;
    for (int row = 1; row <= 10; ++row) drawnBack += at(row) + (row == 1 ? plain : "") + text(row) + esc + "[K";
    drawnBack += esc + "[r" + at(24) + std::string(10, '\n');
    EXPECT_EQ(wide.find(drawnBack) != std::string::npos, !rewraps) << wide;
    EXPECT_EQ(wide.find('\n') == std::string::npos, rewraps) << wide;
  }
}

TEST_F(TerminalRendererTest, GiveBackDrawsTheRepaintItOwes) {
  renderer_.repaint({3, 3});
  flushed();
  // On a shrunk terminal a change is owed as a repaint; the give-back must
  // not leave it out.
  display_.putCells(1, 1, "x", 7);
  renderer_.giveBack();
  const std::string giveBack(terminalGiveBackSequence);
  EXPECT_EQ(terminal_.writes(), std::vector<std::string>{start + hide + plain + at(1) + "x" + eraseRest +
                                                         erasedRows(2, 3) + at(1) + giveBack});
}

// The scroll region reset, default colours, the bottom row, and a line feed
// for each row.
std::string toHistory(int rows) {
  // A line feed on the bottom row scrolls the whole screen only when no smaller region is set, so
  // the reset comes first. For 25 rows the cursor goes to row 25 and 25 line feeds push out every
  // row.
  return esc + "[r" + esc + "[0m" + esc + "[" + std::to_string(rows) + ";1H" +
         std::string(static_cast<std::size_t>(rows), '\n');
}

TEST_F(TerminalRendererTest, TheFirstDrawingStartsByMovingTheScreenIntoTheHistoryOnce) {
  renderer_.moveScreenToHistoryFirst();
  EXPECT_EQ(flushed(), std::vector<std::string>{});  // nothing drawn, nothing sent
  display_.putCells(3, 5, "A", 7);
  EXPECT_EQ(flushed(), std::vector<std::string>{toHistory(25) + start + hide + esc + "[3;5H" + plain + "A"});
  display_.putCells(25, 1, "B", 7);
  EXPECT_EQ(flushed(), std::vector<std::string>{esc + "[25;1HB"});

  renderer_.giveBack();
  // Drops the give-back's own bytes so that the next comparison sees just the new drawing, which
  // must not push the screen out a second time.
  terminal_.writes();
  display_.putCells(2, 3, "!", 7);
  EXPECT_EQ(flushed(), std::vector<std::string>{start + hide + esc + "[2;3H" + plain + "!"});
}

TEST_F(TerminalRendererTest, AFirstDrawingThatIsARepaintPushesAsManyRowsAsTheTerminalHas) {
  renderer_.moveScreenToHistoryFirst();
  display_.putCells(1, 1, "top", 7);
  renderer_.repaint({100, 30});
  EXPECT_EQ(flushed(), std::vector<std::string>{toHistory(30) + start + hide + plain + at(1) + "top" + eraseRest +
                                                erasedRows(2, 30) + at(1)});
}

TEST_F(TerminalRendererTest, AClearPushesTheUsedRowsIntoTheHistoryAndPutsTheBottomRowBack) {
  display_.putCells(1, 1, "one", 7);
  display_.putCells(2, 1, "two", 7);
  display_.putCells(25, 1, "keys", 7);
  flushed();
  // The call names 24 rows, but only the first two hold text, so two line feeds are enough.
  display_.clearRowsIntoHistory(24, 7);
  // Two line feeds on the last row with the whole screen scrolling: "one"
  // and "two" go into the history, "keys" moves up to row 23 and is put back.
  EXPECT_EQ(flushed(),
            std::vector<std::string>{esc + "[r" + esc + "[25;1H\n\n" + esc + "[23;1H" + erase + esc + "[25;1Hkeys"});
  // With nothing written, there is nothing to keep: the rows are erased.
  display_.clearRowsIntoHistory(2, 7);
  EXPECT_EQ(flushed(), std::vector<std::string>{esc + "[1;1H" + erase + esc + "[2;1H" + erase});
}

TEST_F(TerminalRendererTest, ATooSmallTerminalShowsTheNoticeCutToItsWidthUntilARepaintThatFits) {
  display_.putCells(1, 1, "top", 7);
  display_.setCursor(1, 4);
  display_.showCursor(CursorShape::underline);
  flushed();
  renderer_.repaint({30, 25}, "tavir needs 80 columns: widen the window");
  // The rows below first, so that the cursor rests on the first row.
  EXPECT_EQ(flushed(), std::vector<std::string>{start + hide + plain + erasedRows(25, 2) + at(1) +
                                                "tavir needs 80 columns: widen "});
  // Changes meanwhile are kept for the repaint; nothing is sent.
  display_.putCells(2, 1, "new", 7);
  EXPECT_EQ(flushed(), std::vector<std::string>{});
  renderer_.repaint({80, 25});
  EXPECT_EQ(flushed(), std::vector<std::string>{start + hide + plain + at(1) + "top" + eraseRest + at(2) + "new" +
                                                eraseRest + erasedRows(3, 25) + esc + "[1;4H" + esc + "[4 q" + show});
}

TEST_F(TerminalRendererTest, AGiveBackWithNothingDrawnLeavesTheScreenWhereItIs) {
  renderer_.moveScreenToHistoryFirst();
  renderer_.giveBack();
  // The move into the history is tied to drawing, so without any it is left out, as are the
  // takeover and the cursor placement.
  EXPECT_EQ(terminal_.writes(), std::vector<std::string>{std::string(terminalGiveBackSequence)});
}

// The drawing is in the terminal's default colours: the rendition is set
// once, before the first cell, and never painted over by anything after it.
TEST_F(TerminalRendererTest, EveryCellIsDrawnInTheTerminalsDefaultColours) {
  display_.putCells(1, 1, "ab", 7);
  display_.putCells(5, 10, "cd", 7);
  display_.blankRows(7, 8, 7);
  display_.scrollUp(1, 24, 7);
  const auto writes = flushed();
  ASSERT_EQ(writes.size(), 1u);
  const std::string& burst = writes[0];
  ASSERT_NE(burst.find(plain), std::string::npos) << burst;
  EXPECT_LT(burst.find(plain), burst.find("ab"));
  EXPECT_EQ(burst.find(plain), burst.rfind(plain)) << burst;
  EXPECT_EQ(burst.find(esc + "[0;"), std::string::npos) << burst;
}

TEST(TerminalRendererWrites, ABurstLargerThanThePipeArrivesWholeThroughShortWrites) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);  // short writes and EAGAIN on every turn

  std::string received;
  std::thread reader([&] {
    char chunk[512];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  {
    DescriptorOutput output(fds[1]);
    TerminalRenderer renderer(output, 200, 60);
    Display display(200, 60, &renderer);
    renderer.setModel(&display);
    for (int row = 1; row <= 60; ++row) display.putCells(row, 1, std::string(200, 'x'), 7);
    display.flush();
    EXPECT_EQ(renderer.lastWriteError(), 0);
  }
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);

  std::string expected = start + hide;
  for (int row = 1; row <= 60; ++row) {
    expected += esc + "[" + std::to_string(row) + ";1H" + (row == 1 ? plain : "") + std::string(200, 'x');
  }
  EXPECT_EQ(received, expected);
}

TEST(TerminalRendererWrites, AFailedBurstIsReportedAndTheNextStartsAfresh) {
  struct sigaction ignore {
  }, previous{};
  // Without this the write to the closed pipe would kill the test process instead of failing with
  // EPIPE.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);

  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  DescriptorOutput output(fds[1]);
  TerminalRenderer renderer(output, 80, 25);
  Display display(80, 25, &renderer);
  renderer.setModel(&display);
  display.putCells(1, 1, "x", 7);
  display.flush();
  char first[256];
  const ssize_t n = ::read(fds[0], first, sizeof first);
  EXPECT_EQ(std::string(first, static_cast<std::size_t>(n)), start + hide + esc + "[1;1H" + plain + "x");

  ::close(fds[0]);
  display.putCells(1, 2, "y", 7);
  display.flush();
  EXPECT_EQ(renderer.lastWriteError(), EPIPE);

  // The same descriptor number, now open again: nothing is assumed about
  // what the terminal received of the failed burst.
  int again[2];
  ASSERT_EQ(::pipe2(again, O_CLOEXEC), 0);
  ::dup2(again[1], fds[1]);
  ::close(again[1]);
  display.putCells(1, 3, "z", 7);
  display.flush();
  const ssize_t m = ::read(again[0], first, sizeof first);
  // The burst begins with the full takeover again, and the "y" of the failed burst is not sent a
  // second time.
  EXPECT_EQ(std::string(first, static_cast<std::size_t>(m)), start + hide + esc + "[1;3H" + plain + "z");
  ::close(again[0]);
  ::close(fds[1]);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace tavir::platform
