// SIGPIPE and SIGXFSZ. Raised by the program's own write (a reader gone, a
// file over its size limit) they only make the write fail, and standard
// output's rules decide; sent by another process they end the run as every
// ending signal does, the terminal given back, unless they were ignored when
// the run started.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/golden_session.h"
#include "support/program_runner.h"
#include "support/terminal_run.h"
#include "support/tmux_session.h"

namespace tavir::app {
namespace {

using testing::readFile;
using testing::runShell;
using testing::TerminalRun;
using testing::testFile;
using testing::TmuxSession;

const std::string chart = testing::dallasKeys("s", " ");

TEST(WriteFailureSignals, RaisedByTheProgramsOwnWriteTheyOnlyMakeItFail) {
  const std::string in = testFile(".in");
  const std::string status = testFile(".status");
  const std::string errors = testFile(".err");
  const std::string out = testFile(".out");
  std::ofstream(in, std::ios::binary) << chart;
  const struct {
    const char* name;
    std::string command;
    const char* status;
    const char* errors;
  } cases[] = {
      // A reader that goes away is no failure of the run.
      {"a reader gone",
       "{ " TAVIR_BINARY " <" + in + " 2>" + errors + "; echo $? >" + status + "; } | head -c 10 >/dev/null", "0\n",
       ""},
      {"a file over its size limit",
       "ulimit -f 1; " TAVIR_BINARY " <" + in + " >" + out + " 2>" + errors + "; echo $? >" + status, "255\n",
       "tavir: standard output: File too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runShell("setsid -w sh -c '" + c.command + "'");
    EXPECT_EQ(readFile(status), c.status);
    EXPECT_EQ(readFile(errors), c.errors);
  }
  std::remove(in.c_str());
  std::remove(status.c_str());
  std::remove(errors.c_str());
  std::remove(out.c_str());
}

TEST(WriteFailureSignals, SentByAnotherProcessTheyEndTheRunAndGiveTheTerminalBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(signal);
    TerminalRun run;
    ASSERT_TRUE(run.session().waitFor("Continue (Y/n)?"));
    ASSERT_GT(run.pid(), 0);
    ASSERT_EQ(::kill(run.pid(), signal), 0);
    EXPECT_EQ(run.status(), std::to_string(128 + signal) + "\n");
    EXPECT_TRUE(run.settingsUnchanged());
    // The drawing stays.
    EXPECT_TRUE(run.session().waitFor("Continue (Y/n)?"));
  }
}

TEST(WriteFailureSignals, IgnoredWhenTheRunStartedTheyStayIgnored) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TerminalRun run(25, "trap '' PIPE XFSZ");
  ASSERT_TRUE(run.session().waitFor("Continue (Y/n)?"));
  ASSERT_GT(run.pid(), 0);
  ASSERT_EQ(::kill(run.pid(), SIGPIPE), 0);
  ASSERT_EQ(::kill(run.pid(), SIGXFSZ), 0);
  run.session().sendKeys({"n", "Enter"});
  EXPECT_EQ(run.status(), "0\n");
  EXPECT_TRUE(run.settingsUnchanged());
}

}  // namespace
}  // namespace tavir::app
