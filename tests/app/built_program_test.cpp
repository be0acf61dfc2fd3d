// The built program, run as a user runs it: with both streams redirected,
// and in a real terminal under tmux.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>

#include "support/chart_transcripts.h"
#include "support/program_runner.h"
#include "support/tmux_session.h"

namespace tavir::app {
namespace {

using testing::readFile;
using testing::runShell;
using testing::TmuxSession;

const std::string binary = TAVIR_BINARY;

const std::string introduction = testing::crlfLines(testing::introductionLines());

TEST(BuiltProgram, RedirectedNRun) {
  const testing::RedirectedRun run = testing::runRedirected("n\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? n\r\n");
}

TEST(BuiltProgram, RedirectedInputEndingInAReplyIsError62) {
  const testing::RedirectedRun run = testing::runRedirected("yes");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output.substr(0, introduction.size() + 18), introduction + "Continue (Y/n)? \r\n");
  EXPECT_EQ(run.output.find("Input past end of file in module TAVIR    at address "), introduction.size() + 18);
}

TEST(BuiltProgram, AFullStandardOutputEndsTheRunWith255AndIsNamedOnStandardError) {
  const std::string in = testing::testFile(".in");
  const std::string err = testing::testFile(".err");
  std::ofstream(in, std::ios::binary) << "y\rDallas\r9\rd32\r97\rs ";
  int status = -1;
  runShell("setsid -w " + binary + " <" + in + " >/dev/full 2>" + err, &status);
  EXPECT_EQ(status, 255);
  EXPECT_EQ(readFile(err), "tavir: standard output: No space left on device\n");
}

TEST(BuiltProgram, InATerminalTheIntroductionStaysAndTheTerminalIsGivenBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string status = testing::testFile(".status");
  const std::string before = testing::testFile(".stty-before");
  const std::string after = testing::testFile(".stty-after");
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
