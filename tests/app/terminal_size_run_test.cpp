// The built program on a pseudo-terminal of a chosen size: the size rule,
// and the repaint after a resize.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/chart_transcripts.h"
#include "support/golden_session.h"
#include "support/program_runner.h"
#include "support/pseudo_terminal.h"

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;
using std::chrono::milliseconds;

void setSize(int fd, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(fd, TIOCSWINSZ, &size);
}

// The program in a session of its own, with the pty as its controlling
// terminal, standard input and standard output; standard error to a file.
class PtyRun {
 public:
  // With a `term`, the program runs with that TERM alone beside PATH and HOME.
  PtyRun(int columns, int rows, const char* term = nullptr) : errors_(testing::testFile(".stderr")) {
    if (!pty_.ok()) return;
    const std::string termEntry = std::string("TERM=") + (term != nullptr ? term : "");
    char* const environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(termEntry.c_str()),
                                 const_cast<char*>("HOME=/tmp"), nullptr};
    setSize(pty_.slave(), columns, rows);
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::setsid();
    const int terminal = ::open(pty_.slavePath().c_str(), O_RDWR);  // becomes the controlling terminal
    const int errors = ::open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (terminal < 0 || errors < 0) ::_exit(120);
    ::dup2(terminal, 0);
    ::dup2(terminal, 1);
    ::dup2(errors, 2);
    if (term != nullptr) ::execle(TAVIR_BINARY, TAVIR_BINARY, static_cast<char*>(nullptr), environment);
    ::execl(TAVIR_BINARY, TAVIR_BINARY, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ~PtyRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }
  PseudoTerminal& pty() { return pty_; }
  std::string errors() { return testing::readFile(errors_); }

  // What reached the terminal until `text` came (or two seconds passed).
  std::string readUntil(const std::string& text) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
      got += pty_.drain(milliseconds(50));
    return got;
  }

  // The exit status, or -1 when it did not exit by itself.
  int waitExit() {
    for (int i = 0; i < 500 && !ended_; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pty_.drain(milliseconds(10));
    }
    return -1;
  }

 private:
  PseudoTerminal pty_;
  std::string errors_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Every region the output set to scroll, in order ("1;23" for ESC[1;23r).
std::vector<std::string> scrollRegions(const std::string& drawn) {
  std::vector<std::string> regions;
  for (std::size_t at = drawn.find("\x1b["); at != std::string::npos; at = drawn.find("\x1b[", at + 1)) {
    const std::size_t end = drawn.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && end > at + 2 && drawn[end] == 'r')
      regions.push_back(drawn.substr(at + 2, end - at - 2));
  }
  return regions;
}

TEST(TerminalSizeRun, TooSmallIsRefusedUntouchedAndTallerIsATallerTextMode) {
  const struct {
    int columns;
    int rows;
    const char* refusal;  // nullptr: the run goes ahead
    // How often the location entry scrolls the text view before the chart.
    std::size_t entryScrolls;
    // The last row the location entry used.
    std::size_t entryRows;
  } cases[] = {
      {70, 25, "tavir: the terminal is 70x25; it needs at least 80 columns and 15 rows\n", 0, 0},
      {79, 24, "tavir: the terminal is 79x24; it needs at least 80 columns and 15 rows\n", 0, 0},
      {80, 14, "tavir: the terminal is 80x14; it needs at least 80 columns and 15 rows\n", 0, 0},
      // The entry's output choice stands on row 22.
      {80, 24, nullptr, 0, 22},
      {80, 23, nullptr, 0, 22},
      // The location entry scrolls 8 times, and fills the text view.
      {80, 15, nullptr, 8, 14},
      {100, 40, nullptr, 0, 22},
      // A terminal that does not know its size is taken as 80x24.
      {0, 0, nullptr, 0, 22},
  };
  // A chart is its six heading lines, its rows and the question after them:
  // a text view of fewer lines scrolls once for each line more.
  const std::size_t chartLines = 6 + testing::dallasScreenRows().size() + 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    PtyRun run(c.columns, c.rows);
    ASSERT_TRUE(run.started());
    termios before{};
    ::tcgetattr(run.pty().slave(), &before);
    if (c.refusal != nullptr) {
      EXPECT_EQ(run.waitExit(), 255);
      EXPECT_EQ(run.errors(), c.refusal);
      EXPECT_EQ(run.pty().drain(), "");  // nothing drawn
      termios after{};
      ::tcgetattr(run.pty().slave(), &after);
      EXPECT_TRUE(platform::testing::sameSettings(before, after));
      continue;
    }
    const int height = c.rows > 0 ? c.rows : 24;
    const std::string rows = std::to_string(height);
    const std::string lastTextRow = std::to_string(height - 1);
    std::string drawn = run.readUntil("Continue (Y/n)? ");
    // First the whole screen scrolls into the terminal's history from the
    // bottom row, leaving every row blank.
    const std::string toHistory =
        "\x1b[r\x1b[0m\x1b[" + rows + ";1H" + std::string(static_cast<std::size_t>(height), '\n');
    ASSERT_EQ(drawn.rfind(toHistory + "\x1b[?7l", 0), 0u) << drawn;
    drawn.erase(0, toHistory.size());
    // The text view is rows 1 to height - 1: the clear erases them and spares
    // the bottom row; the introduction ends on row 14.
    EXPECT_NE(drawn.find("\x1b[" + lastTextRow + ";1H\x1b[2K"), std::string::npos);
    EXPECT_EQ(drawn.find("\x1b[" + rows + ";1H"), std::string::npos);
    EXPECT_NE(drawn.find("\x1b[14;1HContinue (Y/n)? "), std::string::npos);
    EXPECT_EQ(drawn.find(";81H"), std::string::npos);  // 80 columns

    ASSERT_EQ(::write(run.pty().master(), "y\r", 2), 2);
    run.readUntil("Location name: ");
    // Ctrl-T's key labels go on the bottom row.
    ASSERT_EQ(::write(run.pty().master(), "\x14", 1), 1);
    const std::string labels =
        "\x1b[" + rows + ";1H1       2       3       4       5       6       7       8       9       10      ";
    EXPECT_NE(run.readUntil(labels).find(labels), std::string::npos);

    const std::string dallas = testing::dallasEntryKeys() + "s";
    ASSERT_EQ(::write(run.pty().master(), dallas.data(), dallas.size()), static_cast<ssize_t>(dallas.size()));
    const std::string chart = run.readUntil(testing::closingQuestion());
    ASSERT_NE(chart.find(testing::closingQuestion()), std::string::npos);
    // Scrolling stays inside the text view; the history push came once only.
    const auto textView = static_cast<std::size_t>(height - 1);
    const std::size_t chartScrolls = (chartLines > textView ? chartLines - textView : 0) + c.entryScrolls;
    EXPECT_EQ(scrollRegions(chart), std::vector<std::string>(chartScrolls, "1;" + lastTextRow));
    // The chart's clear keeps the entry's rows in the history: they go up
    // from the last row, the whole screen scrolling; the labels that moved
    // up with them go back to the bottom row.
    const std::string entryToHistory = "\x1b[r\x1b[" + rows + ";1H" + std::string(c.entryRows, '\n') + "\x1b[" +
                                       std::to_string(height - static_cast<int>(c.entryRows)) + ";1H\x1b[2K" +
                                       labels.substr(0, labels.find_last_not_of(' ') + 1) + "\x1b[1;1H";
    EXPECT_NE(chart.find(entryToHistory), std::string::npos) << chart;
    EXPECT_EQ(std::count(chart.begin(), chart.end(), '\n'), static_cast<std::ptrdiff_t>(c.entryRows));
    ASSERT_EQ(::write(run.pty().master(), " ", 1), 1);
    EXPECT_EQ(run.waitExit(), 0);
    EXPECT_EQ(run.errors(), "");
  }
}

// A repaint starts so, and draws row by row in place.
const std::string repaintStart = "\x1b[?7l\x1b[?25l";
const std::string plain = "\x1b[0m";
const std::string cursorRequest = "\x1b[6n";
// The first time, the terminal's kind is asked too, before its cursor.
const std::string firstRequest = "\x1b[>c" + cursorRequest;

// The notice in place: the rows below erased from the bottom up, then the
// notice on the first row, erased to its end unless it fills it.
std::string noticeFrame(int columns, int rows, const std::string& notice) {
  std::string frame = repaintStart + plain;
  for (int row = rows; row >= 2; --row) frame += "\x1b[" + std::to_string(row) + ";1H\x1b[2K";
  return frame + "\x1b[1;1H" + notice + (static_cast<int>(notice.size()) < columns ? "\x1b[K" : "");
}

TEST(TerminalSizeRun, TooSmallShowsANoticeHoldsTheKeysAndGrownItPushesBackWhatItGrewBy) {
  PtyRun run(80, 25);
  ASSERT_TRUE(run.started());
  run.readUntil("Continue (Y/n)? ");
  ASSERT_EQ(::write(run.pty().master(), "Ye", 2), 2);  // a reply being typed
  run.readUntil("Ye");

  // The first resize asks what kind of terminal it is and where the cursor
  // is; this terminal never answers, so it is not asked again.
  const struct {
    int columns;
    int rows;
    const char* notice;
    const char* asked;
  } tooSmall[] = {
      {60, 25, "tavir needs 80 columns: widen the window", "\x1b[>c\x1b[6n"},
      {80, 14, "tavir needs 15 rows: make the window taller", ""},
      {20, 10, "tavir needs 80 colum", ""},  // cut to the window
  };
  std::string all;
  for (const auto& c : tooSmall) {
    setSize(run.pty().slave(), c.columns, c.rows);
    const std::string got = run.readUntil(c.notice);
    EXPECT_EQ(got, c.asked + noticeFrame(c.columns, c.rows, c.notice));
    all += got;
  }
  // Typed meanwhile: not shown, but kept.
  ASSERT_EQ(::write(run.pty().master(), "s", 1), 1);
  EXPECT_EQ(run.pty().drain(milliseconds(300)), "");

  // Grown to 30 rows from the 10 of the last drawing: with no report, 20
  // lines go back into the history first, then the whole screen at its new
  // height, the held key on it.
  setSize(run.pty().slave(), 90, 30);
  const std::string held = "\x1b[?25ls\x1b[?25h";
  const std::string grown = run.readUntil(held);
  EXPECT_EQ(grown.rfind(repaintStart + "\x1b[r\x1b[0m\x1b[30;1H" + std::string(20, '\n') + "\x1b[1;1H", 0), 0u)
      << grown;
  EXPECT_NE(grown.find("\x1b[2;1H  the northern hemisphere, for selected geostationary satellites.\x1b[K\x1b[3;1H  The "
                       "satellites"),
            std::string::npos);
  EXPECT_NE(grown.find("\x1b[14;1HContinue (Y/n)? Ye\x1b[K\x1b[15;1H\x1b[2K"), std::string::npos) << grown;
  EXPECT_NE(grown.find("\x1b[30;1H\x1b[2K\x1b[14;19H\x1b[4 q\x1b[?25h" + held), std::string::npos) << grown;
  all += grown;

  // Shrunk to a height that fits: nothing is pushed; the labels of Ctrl-T
  // stand on the new bottom row.
  ASSERT_EQ(::write(run.pty().master(), "\r", 1), 1);
  run.readUntil("Location name: ");
  ASSERT_EQ(::write(run.pty().master(), "\x14", 1), 1);
  run.readUntil("10");
  setSize(run.pty().slave(), 80, 20);
  const std::string shrunk = run.readUntil("\x1b[?25h");
  EXPECT_EQ(shrunk.rfind(repaintStart + plain + "\x1b[1;1H", 0), 0u) << shrunk;
  EXPECT_NE(shrunk.find("\x1b[20;1H1       2       3"), std::string::npos) << shrunk;
  EXPECT_NE(shrunk.find("\x1b[11;1HLocation name:\x1b[K\x1b[12;1H\x1b[2K"), std::string::npos) << shrunk;
  EXPECT_NE(shrunk.find("\x1b[11;16H\x1b[4 q\x1b[?25h"), std::string::npos) << shrunk;
  all += shrunk;
  // No repaint clears the screen: a terminal may keep a cleared screen in
  // its history.
  EXPECT_EQ(all.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(all.find("\x1b[J"), std::string::npos);
  EXPECT_EQ(all.find(cursorRequest, firstRequest.size()), std::string::npos) << "asked again";
}

// The pty plays a terminal that answers where its cursor is, and moves its
// rows as xterm does: down by the lines it pulls from its history when it
// grows, up by those it pushes into it when it shrinks.
TEST(TerminalSizeRun, AfterAResizeTheCursorsReportTellsWhatGoesBackAndWhatIsDrawnAgain) {
  PtyRun run(80, 25);
  ASSERT_TRUE(run.started());
  run.readUntil("Continue (Y/n)? ");

  // Grown by 15, of which it pulled 10 lines down: its cursor went from row
  // 14 to row 24. A key typed before the answer still comes first.
  // Its kind comes first: that answer is no key either.
  setSize(run.pty().slave(), 80, 40);
  EXPECT_EQ(run.readUntil(cursorRequest), firstRequest);
  const std::string answers = "y\x1b[>41;379;0c\x1b[24;17R";
  ASSERT_EQ(::write(run.pty().master(), answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  // The repaint, then the key's echo.
  const std::string grown = run.readUntil("y\x1b[?25h");

  // Exactly the 10 lines go back; the rows they leave stay blank, and the
  // introduction stays where the terminal moved it.
  EXPECT_EQ(grown.rfind(repaintStart + "\x1b[r\x1b[0m\x1b[40;1H" + std::string(10, '\n') + "\x1b[1;1H\x1b[2K", 0), 0u)
      << grown;
  EXPECT_NE(grown.find("\x1b[10;1H\x1b[2K\x1b[11;1H  This program calculates"), std::string::npos) << grown;
  EXPECT_NE(grown.find("\x1b[24;1HContinue (Y/n)?\x1b[K"), std::string::npos) << grown;
  EXPECT_EQ(grown.find("\x1b[1;2R"), std::string::npos);

  // Shrunk back to 25 rows, it pushed its top 15 rows into its history:
  // the 10 blank ones and the first 5 of the introduction, which are not
  // drawn again.
  setSize(run.pty().slave(), 80, 25);
  EXPECT_EQ(run.readUntil(cursorRequest), cursorRequest);
  ASSERT_EQ(::write(run.pty().master(), "\x1b[9;18R", 7), 7);
  const std::string shrunk = run.readUntil("\x1b[?25h");
  // The sixth line of the introduction is blank.
  ASSERT_EQ(testing::introductionLines()[5], "");
  EXPECT_EQ(
      shrunk.rfind(repaintStart + plain + "\x1b[1;1H\x1b[2K\x1b[2;1H" + testing::introductionLines()[6] + "\x1b[K", 0),
      0u)
      << shrunk;
  EXPECT_NE(shrunk.find("\x1b[9;1HContinue (Y/n)? y\x1b[K"), std::string::npos) << shrunk;
  EXPECT_EQ(shrunk.find("This program calculates"), std::string::npos) << shrunk;

  // With no report awaited, the same bytes are a key (Shift-F3 in xterm).
  ASSERT_EQ(::write(run.pty().master(), "\x1b[1;2R\r", 7), 7);
  EXPECT_NE(run.readUntil("Location name: ").find("Location name: "), std::string::npos);
}

// Narrowed to 60 columns, a terminal that wraps its rows anew (tmux, by
// its kind) and keeps the cursor on its row has pushed as many rows as the
// six long rows of the introduction grew by: its first three, which are not
// drawn again. One that cuts (xterm) has pushed nothing.
TEST(TerminalSizeRun, NarrowedATerminalThatWrapsAnewHasTheRowsItPushedLeftOut) {
  const struct {
    const char* kind;
    std::string answers;   // its kind, then the cursor's row and column
    std::size_t firstRow;  // the line of the introduction on row 1 after
  } cases[] = {
      {"tmux", "\x1b[>84;0;0c\x1b[14;17R", 3},
      {"xterm", "\x1b[>41;379;0c\x1b[14;17R", 0},
  };
  const std::vector<std::string>& lines = testing::introductionLines();
  ASSERT_GT(lines[0].size(), 60u);
  ASSERT_GT(lines[2].size(), 60u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    PtyRun run(80, 25);
    ASSERT_TRUE(run.started());
    run.readUntil("Continue (Y/n)? ");
    setSize(run.pty().slave(), 60, 25);
    EXPECT_EQ(run.readUntil(cursorRequest), firstRequest);
    ASSERT_EQ(::write(run.pty().master(), c.answers.data(), c.answers.size()), static_cast<ssize_t>(c.answers.size()));
    run.readUntil("widen the window");
    setSize(run.pty().slave(), 80, 25);
    EXPECT_EQ(run.readUntil(cursorRequest), cursorRequest);
    ASSERT_EQ(::write(run.pty().master(), "\x1b[1;41R", 8), 8);
    const std::string widened = run.readUntil("\x1b[?25h");
    EXPECT_EQ(widened.rfind(repaintStart + plain + "\x1b[1;1H" + lines[c.firstRow] + "\x1b[K", 0), 0u) << widened;
    EXPECT_NE(widened.find("Continue (Y/n)?"), std::string::npos) << widened;
  }
}

// st keeps no history: the top rows it drops on a shrink are gone, and it
// answers nothing to the kind request. Grown back, the repaint draws them
// again; a silent terminal of another name is taken to have pushed them
// into its history, as before.
TEST(TerminalSizeRun, ATerminalWithoutAHistoryGetsTheRowsItDroppedBackWhenItGrows) {
  const struct {
    const char* term;
    std::size_t firstRow;  // the line of the introduction on row 1 after
  } cases[] = {
      {"st-256color", 0},
      {"xterm-256color", 4},
  };
  const std::vector<std::string>& lines = testing::introductionLines();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    PtyRun run(80, 25, c.term);
    ASSERT_TRUE(run.started());
    run.readUntil("Continue (Y/n)? ");
    setSize(run.pty().slave(), 80, 10);
    EXPECT_EQ(run.readUntil(cursorRequest), firstRequest);
    // No kind; the cursor slid up from row 14 with the rows above it.
    ASSERT_EQ(::write(run.pty().master(), "\x1b[10;17R", 8), 8);
    run.readUntil("make the window taller");
    setSize(run.pty().slave(), 80, 25);
    EXPECT_EQ(run.readUntil(cursorRequest), cursorRequest);
    ASSERT_EQ(::write(run.pty().master(), "\x1b[1;41R", 8), 8);
    const std::string grown = run.readUntil("\x1b[?25h");
    EXPECT_EQ(grown.rfind(repaintStart + plain + "\x1b[1;1H" + lines[c.firstRow] + "\x1b[K", 0), 0u) << grown;
    EXPECT_NE(grown.find("Continue (Y/n)?"), std::string::npos) << grown;
  }
}

}  // namespace
}  // namespace tavir::app
