// The built program, run as a user runs it: with both streams redirected,
// and in a real terminal under tmux.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>

#include "support/tmux_session.h"

namespace tavir::app {
namespace {

using testing::runShell;
using testing::TmuxSession;

const std::string binary = TAVIR_BINARY;

const std::string introduction =
    "  This program calculates the aiming angles from any point in\r\n"
    "  the northern hemisphere, for selected geostationary satellites.\r\n"
    "  The satellites included in the data statements are those which\r\n"
    "  would normally be viewable, and of interest to private\r\n"
    "  TVRO earth station owners.\r\n"
    "\r\n"
    "  The magnetic deviation is critical for accurate aiming.  If you\r\n"
    "  do not already know your magnetic deviation, contact the nearest\r\n"
    "  Federal Aviation Agency Flight Service Station, and they should\r\n"
    "  be able to give it to you quickly.\r\n"
    "\r\n"
    "  You must also know your location's latitude & longitude.\r\n"
    "\r\n";

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Redirected {
  std::string output;
  int status;
};

// Runs the program with standard input from `input` and standard output to
// a file, with no controlling terminal.
Redirected runRedirected(const std::string& input) {
  // Tests may run at once: each gets files of its own.
  const std::string base = ::testing::TempDir() + "tavir-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string in = base + ".in";
  const std::string out = base + ".out";
  std::ofstream(in, std::ios::binary) << input;
  int status = -1;
  runShell("setsid -w " + binary + " <" + in + " >" + out + " 2>/dev/null", &status);
  return {readFile(out), status};
}

TEST(BuiltProgram, RedirectedNRun) {
  const Redirected run = runRedirected("n\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? n\r\n");
}

TEST(BuiltProgram, RedirectedInputEndingInAReplyIsError62) {
  const Redirected run = runRedirected("yes");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output.substr(0, introduction.size() + 18), introduction + "Continue (Y/n)? \r\n");
  EXPECT_EQ(run.output.find("Input past end of file in module TAVIR    at address "), introduction.size() + 18);
}

TEST(BuiltProgram, InATerminalTheIntroductionStaysAndTheTerminalIsGivenBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string dir = ::testing::TempDir() + "tavir-" + std::to_string(::getpid()) + "-";
  const std::string status = dir + "status";
  const std::string before = dir + "stty-before";
  const std::string after = dir + "stty-after";
  std::remove(status.c_str());
  TmuxSession session("stty -g >" + before + "; " + binary + "; echo $? >" + status + "; stty -g >" + after);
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
  EXPECT_NE(std::find(last.begin(), last.end(), "  You must also know your location's latitude & longitude."), last.end());
}

}  // namespace
}  // namespace tavir::app
