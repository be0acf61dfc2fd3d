// The built program in a real 80x25 terminal (tmux): a whole chart, a break,
// and an outside SIGTERM, each leaving the terminal settings as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/program_runner.h"
#include "support/tmux_session.h"

namespace tavir::app {
namespace {

using testing::readFile;
using testing::TmuxSession;

// The program between two snapshots of the terminal settings; its status goes to a file.
class TerminalRun {
 public:
  TerminalRun()
      : status_(testing::testFile(".status")),
        before_(testing::testFile(".before")),
        after_(testing::testFile(".after")),
        pid_(testing::testFile(".pid")),
        session_("stty -g >" + before_ + "; sh -c 'echo $$ >" + pid_ + "; exec " + TAVIR_BINARY + "'; echo $? >" +
                 status_ + "; stty -g >" + after_) {}

  TmuxSession& session() { return session_; }
  std::string status() { return readFile(status_); }
  std::string pid() { return readFile(pid_); }
  bool settingsUnchanged() { return !readFile(before_).empty() && readFile(before_) == readFile(after_); }

  // Answers the dialogue up to the output choice for latitude 32, longitude 97.
  void enterDallas() {
    ASSERT_TRUE(session_.waitFor("Continue (Y/n)?"));
    session_.sendKeys({"y", "Enter"});
    ASSERT_TRUE(session_.waitFor("Location name:"));
    session_.sendLiteral("Dallas");
    session_.sendKeys({"Enter", "9", "Enter", "d", "3", "2", "Enter", "9", "7", "Enter"});
    ASSERT_TRUE(session_.waitFor("Screen and [P]rinter ?"));
  }

 private:
  std::string status_;
  std::string before_;
  std::string after_;
  std::string pid_;
  TmuxSession session_;
};

const std::string notVisible = "      ***  Satellite Not Visible at this location     ***";

TEST(TerminalRun, AWholeChartScrollsItsHeadingAwayAndSparesTheBottomRow) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TerminalRun run;
  run.enterDallas();
  run.session().sendKeys({"s"});
  ASSERT_TRUE(run.session().waitFor("Press <SPACE BAR>"));
  const std::vector<std::string> rows = run.session().screen();
  ASSERT_EQ(rows.size(), 25u);
  // 6 heading lines and 31 rows: the first 14 lines have scrolled away.
  EXPECT_EQ(rows[0], "INTELSAT V-F7   300.0" + notVisible);
  EXPECT_EQ(rows[14], "INTELSAT V-F2    34.5         105.4           96.4            14.6");
  EXPECT_EQ(rows[22], "INTELSAT 4-F8/F4  1.0" + notVisible);
  EXPECT_EQ(rows[23], "  Press <SPACE BAR> to END, any other key for another");
  EXPECT_EQ(rows[24], "");
  EXPECT_EQ(run.session().cursor(), std::make_pair(53, 23));
  run.session().sendKeys({"Space"});
  ASSERT_TRUE(run.session().waitForExit());
  EXPECT_EQ(run.status(), "0\n");
  EXPECT_TRUE(run.settingsUnchanged());
}

TEST(TerminalRun, BreakAtTheNamePromptWaitsForAKeyAndEndsWithStatus0) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TerminalRun run;
  ASSERT_TRUE(run.session().waitFor("Continue (Y/n)?"));
  run.session().sendKeys({"Enter"});
  ASSERT_TRUE(run.session().waitFor("Location name:"));
  run.session().sendKeys({"a", "b", "c", "C-t", "C-c"});
  ASSERT_TRUE(run.session().waitFor("Press any key to return to system"));
  std::vector<std::string> rows = run.session().screen();
  EXPECT_EQ(rows[10], "Location name: abc*Break*");
  EXPECT_EQ(rows[11], "Press any key to return to system");
  EXPECT_EQ(rows[24].substr(0, 18), "1       2       3 ");  // the key label row stays
  // Keys pressed during the short pause before the wait are discarded.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  run.session().sendKeys({"q"});
  ASSERT_TRUE(run.session().waitForExit());
  EXPECT_EQ(run.status(), "0\n");
  EXPECT_TRUE(run.settingsUnchanged());
}

TEST(TerminalRun, SigtermGivesTheTerminalBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TerminalRun run;
  run.enterDallas();
  const std::string pid = run.pid();
  ASSERT_FALSE(pid.empty());
  testing::runShell("kill -TERM " + pid);
  ASSERT_TRUE(run.session().waitForExit());
  EXPECT_EQ(run.status(), "143\n");
  EXPECT_TRUE(run.settingsUnchanged());
}

}  // namespace
}  // namespace tavir::app
