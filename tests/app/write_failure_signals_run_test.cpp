// SIGPIPE and SIGXFSZ. Raised by the program's own write (a reader gone, a
// file over its size limit) they only make the write fail, and standard
// output's rules decide; sent by another process they end the run as every
// ending signal does, the terminal given back, unless they were ignored when
// the run started.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/program_runner.h"
#include "support/tmux_session.h"

namespace tavir::app {
namespace {

using testing::readFile;
using testing::runShell;
using testing::testFile;
using testing::TmuxSession;

const std::string chart = "y\rDallas\r9\rd32\r97\rs ";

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

// The program in tmux between two snapshots of the terminal settings, after
// `firstCommand` in the same shell; its pid and status go to files.
class SignalledRun {
 public:
  explicit SignalledRun(const std::string& firstCommand = ":")
      : status_(testFile(".status")),
        before_(testFile(".before")),
        after_(testFile(".after")),
        pid_(testFile(".pid")),
        session_(firstCommand + "; stty -g >" + before_ + "; sh -c 'echo $$ >" + pid_ + "; exec " + TAVIR_BINARY +
                 "'; echo $? >" + status_ + "; stty -g >" + after_) {}
  ~SignalledRun() {
    for (const std::string* file : {&status_, &before_, &after_, &pid_}) std::remove(file->c_str());
  }
  SignalledRun(const SignalledRun&) = delete;
  SignalledRun& operator=(const SignalledRun&) = delete;

  TmuxSession& session() { return session_; }
  pid_t pid() { return static_cast<pid_t>(std::stol("0" + readFile(pid_))); }
  // The status once the shell has written it, or "" after five seconds.
  std::string status() {
    for (int i = 0; i < 250 && readFile(after_).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return readFile(status_);
  }
  bool settingsUnchanged() { return !readFile(before_).empty() && readFile(before_) == readFile(after_); }

 private:
  std::string status_;
  std::string before_;
  std::string after_;
  std::string pid_;
  TmuxSession session_;
};

TEST(WriteFailureSignals, SentByAnotherProcessTheyEndTheRunAndGiveTheTerminalBack) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(signal);
    SignalledRun run;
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
  SignalledRun run("trap '' PIPE XFSZ");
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
