// Commands started without a shell, with their output captured and a deadline.
#include "platform/linux/command_runner.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/emulated_target.h"

namespace tavir::platform {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Runs the script through sh with a 5 second default deadline. startError begins at -1, so the
// check also shows that runCommand sets it to 0 on success. If nothing started, the empty optional
// becomes a lost end, and the caller's own expectations still run.
CommandEnd runShell(const std::string& script, milliseconds within = milliseconds(5000)) {
  int startError = -1;
  std::optional<CommandEnd> end = runCommand({"sh", "-c", script}, within, startError);
  EXPECT_EQ(startError, 0);
  return end.value_or(CommandEnd{CommandEnd::Kind::lost, startError, {}, {}});
}

TEST(CommandRunner, CapturesBothOutputsAndTheExitStatus) {
  const CommandEnd end = runShell("printf 'out\\n'; printf 'err' >&2; exit 3");
  EXPECT_EQ(end.kind, CommandEnd::Kind::exited);
  EXPECT_EQ(end.code, 3);
  EXPECT_EQ(end.output, "out\n");
  EXPECT_EQ(end.errors, "err");
  EXPECT_EQ(describeCommandEnd("sh", end), "sh exited with status 3: err");
  // The shell's $$ is its own process id, so it dies by SIGTERM and has no exit status to report.
  EXPECT_EQ(runShell("kill -TERM $$").kind, CommandEnd::Kind::signalled);
}

TEST(CommandRunner, KeepsAtMost64KiBOfEachStreamAndNeverBlocksOnIt) {
  // Far more than a pipe holds, on both streams at once, in pieces of many
  // sizes: the start of standard output is kept, the end of standard error.
  const CommandEnd end = runShell(
      "echo first; head -c 300000 /dev/zero; echo first >&2; head -c 300000 /dev/zero >&2;"
      " for n in 1 2 3; do head -c 70000 /dev/zero >&2; done; echo 'lp: the last word' >&2; echo last");
  // A child whose pipe is full blocks in write. Reaching exit status 0 therefore shows that both
  // pipes were drained past the limit, with the surplus thrown away.
  EXPECT_TRUE(end.succeeded());
  EXPECT_EQ(end.output.size(), capturedOutputLimit);
  EXPECT_EQ(end.output.substr(0, 6), "first\n");
  EXPECT_EQ(end.errors.size(), capturedOutputLimit);
  EXPECT_EQ(end.errors.substr(end.errors.size() - 18), "lp: the last word\n");
  // The kept tail is zero bytes up to the last message, with no line end between them, so the last
  // line begins with thousands of NULs. The expected text shows that they are dropped from the
  // reason.
  EXPECT_EQ(describeCommandEnd("lp", CommandEnd{CommandEnd::Kind::exited, 1, {}, end.errors}),
            "lp exited with status 1: lp: the last word");
}

TEST(CommandRunner, RunsInItsOwnSessionInTheCLocaleWithDefaultSignals) {
  // What the run may hand down: an ignored and a blocked signal.
  struct sigaction ignore {
  }, savedAction{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &savedAction);
  // The mask and the SIGINT action belong to the whole test process, so both are saved here and
  // put back before the expectation.
  sigset_t blocked, savedMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &blocked, &savedMask);
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  ::setenv("LANGUAGE", "de", 1);
  // Field 6 of /proc/PID/stat is the session id, which equals the process id only in a session
  // leader. In the status masks signal n is bit n-1, so 0x7fffffff keeps signals 1 to 31: an
  // inherited SIGUSR1 (10) would show as 512, an ignored SIGINT (2) as 2.
  const CommandEnd end = runShell(
      "echo \"$LC_ALL ${LANGUAGE-unset}\"; awk '{print ($6 == '$$') ? \"leader\" : \"member\"}' /proc/$$/stat;"
      // The C library keeps two real-time signals of its own (32 and 33) out of reach.
      "for f in SigBlk SigIgn; do v=$(awk -v f=$f: '$1 == f {print $2}' /proc/$$/status);"
      " echo \"$f $(( 0x$v & 0x7fffffff ))\"; done; [ -t 0 ] || echo 'no terminal'");
  ::unsetenv("LC_ALL");
  ::unsetenv("LANGUAGE");
  ::sigprocmask(SIG_SETMASK, &savedMask, nullptr);
  ::sigaction(SIGINT, &savedAction, nullptr);
  EXPECT_EQ(end.output, "C unset\nleader\nSigBlk 0\nSigIgn 0\nno terminal\n");
}

TEST(CommandRunner, ACommandPastItsDeadlineIsKilledWithItsProcessGroup) {
  const std::string marker = ::testing::TempDir() + "command_runner_grandchild_" + std::to_string(::getpid());
  // A marker left by an earlier run with the same process id would look like a surviving child.
  std::remove(marker.c_str());
  const auto start = Clock::now();
  // A descendant that keeps the pipes open must not hold the wait either.
  const CommandEnd end =
      runShell("(sleep 2; echo late > '" + marker + "') & echo started; sleep 30", milliseconds(300));
  // The background child would hold the pipes for 2 seconds, so a wait for end of file would
  // overrun this bound.
  EXPECT_LT(Clock::now() - start, milliseconds(1500));
  EXPECT_EQ(end.kind, CommandEnd::Kind::timedOut);
  EXPECT_EQ(end.output, "started\n");
  ::sleep(3);
  EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "the background child outlived the kill";
}

TEST(CommandRunner, AnInputPipeIsTheCommandsAloneAndKillStopsIt) {
  RunningCommand first, second;
  ASSERT_EQ(first.start({"cat"}, RunningCommand::Input::pipe, RunningCommand::Output::capture), 0);
  // The second command must not hold the first one's input open.
  ASSERT_EQ(second.start({"sleep", "30"}, RunningCommand::Input::pipe, RunningCommand::Output::discard), 0);
  // The descriptor is now the test's to close, and cat sees end of file only once every write end
  // is closed.
  const int input = first.takeInput();
  ASSERT_GE(input, 0);
  ASSERT_EQ(::write(input, "abc", 3), 3);
  ::close(input);
  const CommandEnd end = first.wait(Clock::now() + milliseconds(5000));
  EXPECT_TRUE(end.succeeded());
  EXPECT_EQ(end.output, "abc");
  const auto start = Clock::now();
  EXPECT_EQ(second.kill().kind, CommandEnd::Kind::signalled);
  EXPECT_LT(Clock::now() - start, milliseconds(1000));
  EXPECT_FALSE(second.running());
}

TEST(CommandRunner, AMissingCommandIsNotStarted) {
  if (tavir::testing::underEmulator) GTEST_SKIP() << tavir::testing::emulatedSpawnReason;
  int startError = 0;
  // Started directly, a missing program is a start error; through sh it would be exit status 127.
  EXPECT_EQ(runCommand({"tavir-no-such-command"}, milliseconds(1000), startError), std::nullopt);
  EXPECT_EQ(startError, ENOENT);
}

TEST(CommandRunner, TheReasonIsTheLastLineThatHoldsSomething) {
  // Control bytes go but the printable rest of an escape sequence stays, and blanks at both ends
  // are trimmed.
  const struct {
    std::string errors;
    std::string line;
  } cases[] = {
      {"", ""},
      {"\n\r\n  \n", ""},
      {"lp: The printer or class does not exist\n", "lp: The printer or class does not exist"},
      {"first\nsecond\r\n\n", "second"},
      {"no line end", "no line end"},
      {"  \x1b[31mred\x1b[0m \x07\t\n", "[31mred[0m"},
      {"caf\xc3\xa9\n", "caf\xc3\xa9"},  // other bytes stay
  };
  for (const auto& c : cases) EXPECT_EQ(lastMeaningfulLine(c.errors), c.line) << c.errors;
}

}  // namespace
}  // namespace tavir::platform
