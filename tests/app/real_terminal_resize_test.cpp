// The built program in real terminals whose window changes: xterm on a
// private X server and tmux, which both pull lines out of their history
// when they grow and push the top rows into it when they shrink. The screen
// follows the window, each row of the drawing stays on the terminal's row
// it was moved to, the labels stay on the bottom row, and no line of what
// the user had before the run is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/chart_transcripts.h"
#include "support/golden_session.h"
#include "support/tmux_session.h"
#include "support/xterm_session.h"

namespace tavir::app {
namespace {

using testing::TmuxSession;
using testing::XtermSession;

// The user's history before the run: 30 numbered lines and the command line.
const std::string before = "seq -f 'numbered line %g' 30; echo '$ tavir'; ";
const std::string labels = "1       2       3       4       5       6       7       8       9       10";
const std::string& closingQuestion = testing::closingQuestion();

// Each numbered line and then the command line once, in order.
void expectHistoryKept(const std::vector<std::string>& rows) {
  std::vector<std::string> expected;
  for (int n = 1; n <= 30; ++n) expected.push_back("numbered line " + std::to_string(n));
  expected.emplace_back("$ tavir");
  std::vector<std::string> seen;
  for (const std::string& row : rows)
    if (row.rfind("numbered line ", 0) == 0 || row == "$ tavir") seen.push_back(row);
  EXPECT_EQ(seen, expected);
}

int rowOf(const std::vector<std::string>& rows, const std::string& text) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  return 0;
}

TEST(RealTerminalXterm, GrownAndShrunkInAReplyAtTheChartAndAtTheClosingQuestionNothingIsLost) {
  if (!XtermSession::available()) GTEST_SKIP() << "Xvfb, xterm or xdotool is not installed";
  XtermSession xterm(before + "exec " TAVIR_BINARY, 80, 24);
  ASSERT_TRUE(xterm.started());
  ASSERT_TRUE(xterm.waitFor("Continue (Y/n)?"));

  // In a reply: the window grows and shrinks back.
  xterm.type("y");
  ASSERT_TRUE(xterm.waitFor("Continue (Y/n)? y"));
  // xterm pulls 24 lines of its history down above it; they go back, their
  // rows stay blank, and the introduction stays where xterm moved it.
  xterm.resize(80, 48);
  EXPECT_TRUE(xterm.waitForRow(38, "Continue (Y/n)? y"));
  EXPECT_EQ(xterm.screen()[24], "  This program calculates the aiming angles from any point in");
  // Shrunk, xterm pushes the blank rows above into its history.
  xterm.resize(80, 24);
  EXPECT_TRUE(xterm.waitForRow(23, "Continue (Y/n)? y"));
  EXPECT_EQ(xterm.screen()[9], "  This program calculates the aiming angles from any point in");

  // With the labels shown, they follow the bottom row.
  xterm.key("Return");
  ASSERT_TRUE(xterm.waitFor("Location name:"));
  xterm.key("ctrl+t");
  ASSERT_TRUE(xterm.waitForRow(24, labels));
  xterm.resize(80, 40);
  EXPECT_TRUE(xterm.waitForRow(40, labels));
  xterm.resize(80, 20);
  EXPECT_TRUE(xterm.waitForRow(20, labels));
  EXPECT_EQ(rowOf(xterm.screen(), "Location name:"), 19);

  // The chart and its closing question, at 20 rows and then grown and
  // shrunk: the question stays on the last row of the text view.
  xterm.type(testing::dallasEntryKeys() + "s");
  ASSERT_TRUE(xterm.waitForRow(19, closingQuestion));
  xterm.resize(80, 50);
  EXPECT_TRUE(xterm.waitForRow(50, labels));
  EXPECT_EQ(rowOf(xterm.screen(), closingQuestion), 49);
  xterm.resize(80, 24);
  EXPECT_TRUE(xterm.waitForRow(24, labels));
  EXPECT_EQ(rowOf(xterm.screen(), closingQuestion), 23);

  // The end: everything the user had is still there, once and in order.
  xterm.type(" ");
  std::vector<std::string> rows;
  for (int i = 0; i < 50 && rowOf(rows, closingQuestion) == 0; ++i) rows = xterm.everything();
  expectHistoryKept(xterm.everything());
}

TEST(RealTerminalXterm, TooNarrowItShowsANoticeAndWidenedTheTypedKeysAreThere) {
  if (!XtermSession::available()) GTEST_SKIP() << "Xvfb, xterm or xdotool is not installed";
  XtermSession xterm(before + "exec " TAVIR_BINARY, 80, 24);
  ASSERT_TRUE(xterm.started());
  ASSERT_TRUE(xterm.waitFor("Continue (Y/n)?"));
  xterm.resize(60, 24);
  ASSERT_TRUE(xterm.waitForRow(1, "tavir needs 80 columns: widen the window"));
  xterm.type("yes");
  xterm.resize(80, 24);
  EXPECT_TRUE(xterm.waitForRow(14, "Continue (Y/n)? yes"));
  EXPECT_EQ(xterm.screen()[0], "  This program calculates the aiming angles from any point in");
  expectHistoryKept(xterm.everything());
}

// tmux: the same window changes, from outside.
class TmuxRun {
 public:
  explicit TmuxRun(int rows) : session_(before + TAVIR_BINARY + "; echo status $?", 80, rows) {}
  TmuxSession& session() { return session_; }
  // tmux's own change of the window can look like the program's repaint:
  // give the program the time to see each size before the next.
  void resize(int rows) {
    session_.resize(80, rows);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Waits until screen row `row` (from 1) contains `text`.
  bool waitForRow(int row, const std::string& text) {
    for (int i = 0; i < 250; ++i) {
      const std::vector<std::string> rows = session_.screen();
      if (static_cast<int>(rows.size()) >= row &&
          rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  TmuxSession session_;
};

TEST(RealTerminalTmux, TheDefaultPaneOfAnXtermRuns) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxRun run(23);
  EXPECT_TRUE(run.waitForRow(14, "Continue (Y/n)?"));
  run.session().sendKeys({"n", "Enter"});
  EXPECT_TRUE(run.session().waitFor("status 0"));
}

TEST(RealTerminalTmux, ShrunkAndGrownAtTheClosingQuestionItIsInSightWithTheLabelsBelow) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxRun run(30);
  ASSERT_TRUE(run.session().waitFor("Continue (Y/n)?"));
  run.session().sendKeys({"y", "Enter"});
  ASSERT_TRUE(run.session().waitFor("Location name:"));
  run.session().sendKeys({"C-t"});
  run.session().sendLiteral(testing::dallasEntryKeys() + "s");
  ASSERT_TRUE(run.waitForRow(29, closingQuestion));
  ASSERT_TRUE(run.waitForRow(30, labels));
  // Shrunk, the top rows go into tmux's history; grown, tmux pulls them
  // down again, they go back, and their rows stay blank above the chart:
  // the question stays on the last row of the text view.
  const struct {
    int rows;
    int question;
  } sizes[] = {{24, 23}, {15, 14}, {40, 39}, {24, 23}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.rows);
    run.resize(size.rows);
    // tmux itself first moves what it shows down when it pulls lines from
    // its history: wait for the repaint.
    EXPECT_TRUE(run.waitForRow(size.question, closingQuestion));
    EXPECT_TRUE(run.waitForRow(size.rows, labels));
  }
  run.session().sendKeys({"Space"});
  ASSERT_TRUE(run.session().waitFor("status 0"));
  expectHistoryKept(run.session().history());
}

TEST(RealTerminalTmux, AChartAnsweredAtOnceByAnEnterTypedAheadStaysInTheHistory) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxRun run(25);
  ASSERT_TRUE(run.session().waitFor("Continue (Y/n)?"));
  run.session().sendLiteral(testing::dallasKeys("s", "\r"));
  // The next location's entry starts at the top of the cleared screen.
  ASSERT_TRUE(run.waitForRow(1, "Location name:"));
  const std::vector<std::string> rows = run.session().history();
  // The chart's last rows and its question were on the screen when the
  // Enter cleared it.
  const int question = rowOf(rows, closingQuestion);
  ASSERT_GT(question, 0);
  EXPECT_EQ(rows[static_cast<std::size_t>(question - 2)], testing::dallasScreenRows().back());
  expectHistoryKept(rows);
}

}  // namespace
}  // namespace tavir::app
