// The built program in a real terminal (tmux, 80x25 and 80x24): the
// introduction and the terminal given back after a plain No, a whole
// chart, a break, and an outside SIGTERM, each leaving the terminal settings
// as they were, and the lines shown before the run kept in the scrollback;
// and under an interactive shell with job control, a stop and continue, a
// start in the background, and a fully redirected run in the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/chart_transcripts.h"
#include "support/golden_session.h"
#include "support/program_runner.h"
#include "support/terminal_run.h"
#include "support/tmux_session.h"

namespace tavir::app {
namespace {

using testing::readFile;
using testing::TerminalRun;
using testing::TmuxSession;

// Answers the dialogue up to the output choice for latitude 32, longitude 97.
void enterDallas(TerminalRun& run) {
  TmuxSession& session = run.session();
  ASSERT_TRUE(session.waitFor("Continue (Y/n)?"));
  session.sendKeys({"y", "Enter"});
  ASSERT_TRUE(session.waitFor("Location name:"));
  session.sendLiteral(testing::dallasEntryKeys());
  ASSERT_TRUE(session.waitFor("Screen and [P]rinter ?"));
}

TEST(BuiltProgram, InATerminalTheIntroductionStaysAndTheTerminalIsGivenBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string status = testing::testFile(".status");
  const std::string before = testing::testFile(".stty-before");
  const std::string after = testing::testFile(".stty-after");
  std::remove(status.c_str());
  TmuxSession session("stty -g >" + before + "; " + TAVIR_BINARY + "; echo $? >" + status + "; stty -g >" + after);
  ASSERT_TRUE(session.waitFor("Continue (Y/n)?"));
  const std::vector<std::string> rows = session.screen();
  ASSERT_GE(rows.size(), 14u);
  EXPECT_EQ(rows[0], "  This program calculates the aiming angles from any point in");
  EXPECT_EQ(rows[11], "  You must also know your location's latitude & longitude.");
  EXPECT_EQ(rows[12], "");
  EXPECT_EQ(rows[13], "Continue (Y/n)?");
  EXPECT_EQ(session.cursor(), std::make_pair(16, 13));
  session.sendLiteral("n");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(readFile(status), "0\n");
  EXPECT_EQ(readFile(before), readFile(after));
  EXPECT_FALSE(readFile(before).empty());
  // The drawing stays after the run (tmux's own notice of the ended pane may
  // have pushed it up a row).
  const std::vector<std::string> last = session.screen();
  EXPECT_NE(std::find(last.begin(), last.end(), "Continue (Y/n)? n"), last.end());
  EXPECT_NE(std::find(last.begin(), last.end(), "  You must also know your location's latitude & longitude."),
            last.end());
}

TEST(TerminalRun, AWholeChartScrollsItsHeadingAwayAndSparesTheBottomRow) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::vector<std::string> chart = testing::dallasScreenRows();
  // At 25 rows, the text view's first 23 rows hold the chart's last rows;
  // at 24, one row less.
  for (const int height : {25, 24}) {
    SCOPED_TRACE("80x" + std::to_string(height));
    const auto shift = static_cast<std::size_t>(25 - height);
    TerminalRun run(height);
    enterDallas(run);
    run.session().sendKeys({"s"});
    ASSERT_TRUE(run.session().waitFor(testing::closingQuestion()));
    const std::vector<std::string> rows = run.session().screen();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(height));
    const std::size_t shown = 23 - shift;
    ASSERT_GE(chart.size(), shown);
    for (std::size_t row = 0; row < shown; ++row) {
      EXPECT_EQ(rows[row], chart[chart.size() - shown + row]) << row + 1;
    }
    EXPECT_EQ(rows[23 - shift], testing::closingQuestion());
    EXPECT_EQ(rows[24 - shift], "");
    EXPECT_EQ(run.session().cursor(), std::make_pair(53, 23 - static_cast<int>(shift)));
    run.session().sendKeys({"Space"});
    ASSERT_TRUE(run.session().waitForExit());
    EXPECT_EQ(run.status(), "0\n");
    EXPECT_TRUE(run.settingsUnchanged());
  }
}

TEST(TerminalRun, BreakAtTheNamePromptWaitsForAKeyAndEndsWithStatus0) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  for (const int height : {25, 24}) {
    SCOPED_TRACE("80x" + std::to_string(height));
    TerminalRun run(height);
    ASSERT_TRUE(run.session().waitFor("Continue (Y/n)?"));
    run.session().sendKeys({"Enter"});
    ASSERT_TRUE(run.session().waitFor("Location name:"));
    run.session().sendKeys({"a", "b", "c", "C-t", "C-c"});
    ASSERT_TRUE(run.session().waitFor("Press any key to return to system"));
    std::vector<std::string> rows = run.session().screen();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(height));
    EXPECT_EQ(rows[10], "Location name: abc*Break*");
    EXPECT_EQ(rows[11], "Press any key to return to system");
    // The key label row is the bottom row, and stays.
    EXPECT_EQ(rows[static_cast<std::size_t>(height - 1)].substr(0, 18), "1       2       3 ");
    // Keys pressed during the short pause before the wait are discarded.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    run.session().sendKeys({"q"});
    ASSERT_TRUE(run.session().waitForExit());
    EXPECT_EQ(run.status(), "0\n");
    EXPECT_TRUE(run.settingsUnchanged());
  }
}

// Where the numbered lines stand in the scrollback: each once, in order,
// right after each other, and all before the program's first line.
void expectNumberedLinesBefore(const std::vector<std::string>& history, int count, const std::string& drawingStart) {
  const auto first = std::find(history.begin(), history.end(), "line 1");
  ASSERT_NE(first, history.end());
  for (int n = 1; n <= count; ++n) {
    const std::string line = "line " + std::to_string(n);
    EXPECT_EQ(std::count(history.begin(), history.end(), line), 1) << line;
    ASSERT_LT(first + (n - 1), history.end());
    EXPECT_EQ(*(first + (n - 1)), line);
  }
  const auto drawing = std::find(history.begin(), history.end(), drawingStart);
  ASSERT_NE(drawing, history.end());
  EXPECT_GT(drawing - first, count - 1);
}

const std::string introductionStart = "  This program calculates the aiming angles from any point in";

TEST(TerminalRun, WhatTheTerminalShowedBeforeTheRunIsKeptInTheScrollback) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TerminalRun run(24, "seq -f 'line %g' 1 10");
  ASSERT_TRUE(run.session().waitFor("Continue (Y/n)?"));
  run.session().sendKeys({"n", "Enter"});
  ASSERT_TRUE(run.session().waitForExit());
  EXPECT_EQ(run.status(), "0\n");
  const std::vector<std::string> history = run.session().history();
  expectNumberedLinesBefore(history, 10, introductionStart);
  // The drawing stays on the screen after the run.
  const std::vector<std::string> rows = run.session().screen();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Continue (Y/n)? n"), rows.end());
}

TEST(TerminalRun, SigtermGivesTheTerminalBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TerminalRun run;
  enterDallas(run);
  const pid_t pid = run.pid();
  ASSERT_GT(pid, 0);
  testing::runShell("kill -TERM " + std::to_string(pid));
  ASSERT_TRUE(run.session().waitForExit());
  EXPECT_EQ(run.status(), "143\n");
  EXPECT_TRUE(run.settingsUnchanged());
}

// An interactive shell with job control in tmux; its prompt is "$ ".
class JobControlShell {
 public:
  // No history file: bash would write one into the session's HOME.
  JobControlShell() : session_("PS1='$ ' HISTFILE=/dev/null exec bash --norc --noprofile -i") {}
  static bool available() {
    int status = -1;
    testing::runShell("command -v bash >/dev/null 2>&1", &status);
    return TmuxSession::available() && status == 0;
  }
  TmuxSession& session() { return session_; }
  bool ready() { return session_.waitFor("$"); }
  void run(const std::string& commandLine) {
    session_.sendLiteral(commandLine);
    session_.sendKeys({"Enter"});
  }

 private:
  TmuxSession session_;
};

// By Ctrl-Z's signal, which the run sees, and by SIGSTOP, which it cannot:
// either way the shell puts its own modes back while the run is stopped,
// and the run takes its own again once continued.
class StoppedFromOutside : public ::testing::TestWithParam<const char*> {};

TEST_P(StoppedFromOutside, BroughtBackTheReplyGoesOn) {
  if (!JobControlShell::available()) GTEST_SKIP() << "tmux or bash is not installed";
  JobControlShell shell;
  ASSERT_TRUE(shell.ready());
  const std::string pid = testing::testFile(".pid");
  const std::string settings = testing::testFile(".settings");
  shell.run("stty -g >" + settings + ".before; sh -c 'echo $$ >" + pid + "; exec " + TAVIR_BINARY + "'; stty -g >" +
            settings + ".stopped");
  TmuxSession& tmux = shell.session();
  ASSERT_TRUE(tmux.waitFor("Continue (Y/n)?"));
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("Location name:"));
  tmux.sendLiteral("Dal");
  ASSERT_TRUE(tmux.waitFor("Location name: Dal"));

  testing::runShell(std::string("kill -") + GetParam() + " " + readFile(pid));
  ASSERT_TRUE(tmux.waitFor("Stopped"));
  // The shell got its terminal back as it was (the rest of its line ran).
  for (int i = 0; i < 100 && readFile(settings + ".stopped").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(readFile(settings + ".stopped"), readFile(settings + ".before"));

  shell.run("fg");
  // The repaint clears the shell's lines away and brings the reply back.
  ASSERT_TRUE(tmux.waitUntilGone("Stopped"));
  ASSERT_TRUE(tmux.waitFor("Location name: Dal"));
  // Raw mode again: one key reaches the run without Enter, and is not echoed
  // by the terminal.
  tmux.sendLiteral("l");
  ASSERT_TRUE(tmux.waitFor("Location name: Dall", std::chrono::seconds(3)));
  EXPECT_NE(testing::runShell("stty -g <" + tmux.paneTerminal()), readFile(settings + ".before"));
  tmux.sendLiteral("as");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("Magnetic Deviation?"));
  const std::vector<std::string> rows = tmux.screen();
  EXPECT_EQ(rows[10], "Location name: Dallas");
  EXPECT_EQ(rows[11], "Magnetic Deviation?");
  EXPECT_EQ(tmux.cursor(), std::make_pair(20, 11));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedFromOutside, ::testing::Values("TSTP", "STOP"),
                         [](const auto& info) { return std::string(info.param); });

TEST(TerminalRun, StartedInTheBackgroundTheScreenMovesToTheScrollbackOnlyInTheForeground) {
  if (!JobControlShell::available()) GTEST_SKIP() << "tmux or bash is not installed";
  JobControlShell shell;
  ASSERT_TRUE(shell.ready());
  // set -b: the shell tells of the stop at once, not at its next prompt.
  shell.run("set -b; seq -f 'line %g' 1 5; " + std::string(TAVIR_BINARY) + " &");
  TmuxSession& tmux = shell.session();
  ASSERT_TRUE(tmux.waitFor("Stopped"));
  // Stopped before its first drawing: nothing has moved yet.
  std::vector<std::string> rows = tmux.screen();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "line 1"), rows.end());
  for (const std::string& row : rows) EXPECT_EQ(row.find("This program"), std::string::npos) << row;

  shell.run("fg");
  ASSERT_TRUE(tmux.waitFor("Continue (Y/n)?"));
  tmux.sendKeys({"n", "Enter"});
  ASSERT_TRUE(tmux.waitFor("Continue (Y/n)? n"));
  const std::vector<std::string> history = tmux.history();
  expectNumberedLinesBefore(history, 5, introductionStart);
  const auto stopped = std::find_if(history.begin(), history.end(),
                                    [](const std::string& row) { return row.find("Stopped") != std::string::npos; });
  EXPECT_LT(stopped, std::find(history.begin(), history.end(), introductionStart));
}

TEST(TerminalRun, AFullyRedirectedRunInTheBackgroundFinishesAndLeavesTheScreenAlone) {
  if (!JobControlShell::available()) GTEST_SKIP() << "tmux or bash is not installed";
  JobControlShell shell;
  ASSERT_TRUE(shell.ready());
  const std::string keys = testing::testFile(".keys");
  const std::string chart = testing::testFile(".chart");
  std::ofstream(keys, std::ios::binary) << testing::dallasKeys("s", " ");
  // With tostop, any write to the terminal would stop the run.
  shell.run("stty tostop; " + std::string(TAVIR_BINARY) + " <" + keys + " >" + chart +
            " & wait $!; echo \"st\"\"atus $?\"");
  TmuxSession& tmux = shell.session();
  ASSERT_TRUE(tmux.waitFor("status "));
  std::vector<std::string> rows;
  for (int i = 0; i < 250 && (rows.empty() || rows.back() != "$"); ++i) {  // until the next prompt
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rows = tmux.screen();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
  }
  // The command line, the job's start and end, the status and the prompt:
  // nothing cleared, nothing drawn.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].rfind("$ stty tostop; ", 0), 0u) << rows[0];
  EXPECT_EQ(rows[rows.size() - 2], "status 0");
  EXPECT_EQ(rows.back(), "$");
  for (const std::string& row : rows) EXPECT_EQ(row.find("Continue"), std::string::npos) << row;
  EXPECT_NE(readFile(chart).find(testing::crlfLines(testing::dallasScreenRows())), std::string::npos);
}

// Polls the process's state until it is `state`; false on timeout.
bool waitForState(const std::string& pid, char state, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (testing::processState(pid) != state) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// As `(tavir </dev/tty &)`: the subshell is gone at once, so the run is in
// the background of an orphaned process group, where it can neither take the
// terminal nor read a key. It ends, and leaves no mode of its own behind.
// The shell then waits in a sleep, which reads nothing: a shell at its
// prompt would read the key first, and the run would go on waiting. The
// terminal is then in the shell's line mode, so the key is a whole line.
TEST(TerminalRun, AnOrphanedRunInTheBackgroundLeavesTheTerminalAsItWas) {
  if (!JobControlShell::available()) GTEST_SKIP() << "tmux or bash is not installed";
  JobControlShell shell;
  ASSERT_TRUE(shell.ready());
  const std::string pidFile = testing::testFile(".pid");
  std::remove(pidFile.c_str());  // one from an earlier repetition
  const std::string settings = testing::testFile(".settings");
  shell.run("stty -g >" + settings + "; (sh -c 'echo $$ >" + pidFile + "; exec " + TAVIR_BINARY +
            "' </dev/tty &); sleep 10");
  for (int i = 0; i < 250 && readFile(pidFile).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string pid = readFile(pidFile);
  ASSERT_FALSE(pid.empty());
  // Once it waits for a key, a key typed makes its read fail.
  std::string waitsIn;
  for (int i = 0; i < 250 && waitsIn != "do_sys_poll\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    waitsIn = readFile("/proc/" + pid.substr(0, pid.find('\n')) + "/wchan") + "\n";
  }
  ASSERT_EQ(waitsIn, "do_sys_poll\n");
  shell.run("x");
  ASSERT_TRUE(testing::waitForProcessEnd(pid, std::chrono::seconds(5)));
  EXPECT_TRUE(shell.session().wraps()) << "autowrap left off";
  // Nor its raw mode, which bash would keep as its own once sleep is done.
  EXPECT_EQ(testing::runShell("stty -g <" + shell.session().paneTerminal()), readFile(settings));
  std::remove(pidFile.c_str());
  std::remove(settings.c_str());
}

TEST(TerminalRun, StoppedAndThenItsTerminalClosedTheRunEnds) {
  if (!JobControlShell::available()) GTEST_SKIP() << "tmux or bash is not installed";
  JobControlShell shell;
  ASSERT_TRUE(shell.ready());
  const std::string pidFile = testing::testFile(".pid");
  std::remove(pidFile.c_str());  // one from an earlier repetition
  shell.run("sh -c 'echo $$ >" + pidFile + "; exec " + TAVIR_BINARY + "'");
  TmuxSession& tmux = shell.session();
  ASSERT_TRUE(tmux.waitFor("Continue (Y/n)?"));
  const std::string pid = readFile(pidFile);
  testing::runShell("kill -TSTP " + pid);
  ASSERT_TRUE(tmux.waitFor("Stopped"));
  ASSERT_TRUE(waitForState(pid, 'T'));

  // As closing the terminal window.
  tmux.killServer();
  const bool ended = testing::waitForProcessEnd(pid, std::chrono::seconds(3));
  if (!ended) testing::runShell("kill -KILL " + pid);
  EXPECT_TRUE(ended) << "state " << testing::processState(pid);
}

TEST(TerminalRun, StartedInTheBackgroundTheStoppedJobEndsByKillWithStatus143) {
  if (!JobControlShell::available()) GTEST_SKIP() << "tmux or bash is not installed";
  JobControlShell shell;
  ASSERT_TRUE(shell.ready());
  const std::string pidFile = testing::testFile(".pid");
  std::remove(pidFile.c_str());  // one from an earlier repetition
  shell.run(std::string(TAVIR_BINARY) + " & echo $! >" + pidFile);
  TmuxSession& tmux = shell.session();
  // It stops at its first change of the terminal, as it should.
  for (int i = 0; i < 250 && readFile(pidFile).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string pid = readFile(pidFile);
  ASSERT_TRUE(waitForState(pid, 'T'));

  // bash sends SIGTERM, then SIGCONT. The loop waits for the end, since
  // `wait` alone may see the job as still stopped.
  const auto start = std::chrono::steady_clock::now();
  shell.run("kill %1; while kill -0 $! 2>/dev/null; do sleep 0.02; done; wait $!; echo \"st\"\"atus $?\"");
  const bool ended = tmux.waitFor("status ", std::chrono::seconds(5));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (!ended) testing::runShell("kill -KILL " + pid);
  ASSERT_TRUE(ended);
  EXPECT_LT(elapsed, std::chrono::seconds(2));
  EXPECT_TRUE(tmux.waitFor("status 143", std::chrono::seconds(1)));
}

// A process group with no shell to continue it, an orphaned one: the program
// as the pane's own command, which leads the group, and as the child of the
// pane's shell in the shell's group. tmux continues a stopped pane command
// itself, so only the second shows a run stopped for good.
struct OrphanedGroupCase {
  const char* name;
  std::string command;  // "@pid" stands for the pid file, "@tavir" for the program
};

void PrintTo(const OrphanedGroupCase& c, std::ostream* out) { *out << c.name; }

class OrphanedProcessGroup : public ::testing::TestWithParam<OrphanedGroupCase> {};

TEST_P(OrphanedProcessGroup, AStopSignalRepaintsAndTheRunGoesOn) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string pidFile = testing::testFile(".pid");
  std::remove(pidFile.c_str());  // one from an earlier repetition
  std::string command = GetParam().command;
  command.replace(command.find("@pid"), 4, pidFile);
  command.replace(command.find("@tavir"), 6, TAVIR_BINARY);
  TmuxSession session(command);
  ASSERT_TRUE(session.waitFor("Continue (Y/n)?"));
  const std::string pid = readFile(pidFile);
  // Cleared from outside: only a repaint brings the prompt back.
  std::ofstream(session.paneTerminal(), std::ios::binary) << "\x1b[H\x1b[2J" << std::flush;
  ASSERT_TRUE(session.waitUntilGone("Continue (Y/n)?"));

  testing::runShell("kill -TSTP " + pid);
  EXPECT_TRUE(session.waitFor("Continue (Y/n)?", std::chrono::seconds(5)));
  EXPECT_NE(testing::processState(pid), 'T');
  const std::vector<std::string> rows = session.screen();
  ASSERT_GE(rows.size(), 14u);
  EXPECT_EQ(rows[0], "  This program calculates the aiming angles from any point in");
  EXPECT_EQ(rows[13], "Continue (Y/n)?");
  EXPECT_EQ(session.cursor(), std::make_pair(16, 13));
  // The keys still reach the run.
  session.sendKeys({"y", "Enter"});
  EXPECT_TRUE(session.waitFor("Location name:"));
  if (testing::processState(pid) == 'T') testing::runShell("kill -KILL " + pid);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrphanedProcessGroup,
                         ::testing::Values(OrphanedGroupCase{"PaneCommand", "echo $$ >@pid; exec @tavir"},
                                           OrphanedGroupCase{"ChildOfThePaneShell",
                                                             "sh -c 'echo $$ >@pid; exec @tavir'; :"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavir::app
