#include "platform/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/pseudo_terminal.h"
#include "platform/ending_signal_hook.h"
#include "platform/terminal_give_back.h"

namespace tavir::platform {
namespace {

using testing::PseudoTerminal;
using testing::sameSettings;

termios settingsOf(int fd) {
  termios settings{};
  ::tcgetattr(fd, &settings);
  return settings;
}

void (*dispositionOf(int signal))(int) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(TerminalSession, SetsRawModeAndPutsTheExactSettingsBack) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const termios original = settingsOf(pty.slave());
  ASSERT_TRUE(original.c_lflag & ICANON);  // a fresh pty is cooked

  TerminalSession session(pty.slave(), pty.slave());
  ASSERT_EQ(session.begin(), 0);
  EXPECT_TRUE(session.rawModeOn());
  const termios raw = settingsOf(pty.slave());
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);

  session.restore();
  EXPECT_TRUE(sameSettings(settingsOf(pty.slave()), original));
  session.restore();  // a second restore changes nothing and sends nothing
  EXPECT_TRUE(sameSettings(settingsOf(pty.slave()), original));
  EXPECT_EQ(pty.drain(), std::string(terminalGiveBackSequence));
}

TEST(TerminalSession, DestructorRestores) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const termios original = settingsOf(pty.slave());
  {
    TerminalSession session(pty.slave(), -1);
    ASSERT_EQ(session.begin(), 0);
    EXPECT_FALSE(sameSettings(settingsOf(pty.slave()), original));
  }
  EXPECT_TRUE(sameSettings(settingsOf(pty.slave()), original));
  EXPECT_EQ(pty.drain(), "");  // no display given: no bytes
}

TEST(TerminalSession, TakesOverSignalsForTheRunAndGivesThemBack) {
  struct sigaction ignore {}, savedHangup{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGHUP, &ignore, &savedHangup);  // as under nohup
  const auto pipeBefore = dispositionOf(SIGPIPE);
  const auto termBefore = dispositionOf(SIGTERM);

  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  {
    // Not a terminal: no raw mode, but the run is still protected.
    TerminalSession session(fds[0], -1);
    EXPECT_EQ(session.begin(), ENOTTY);
    EXPECT_FALSE(session.rawModeOn());
    EXPECT_EQ(dispositionOf(SIGPIPE), SIG_IGN);
    EXPECT_NE(dispositionOf(SIGTERM), termBefore);
    EXPECT_EQ(dispositionOf(SIGHUP), SIG_IGN);  // stays ignored

    TerminalSession second(fds[0], -1);
    EXPECT_EQ(second.begin(), EBUSY);
    second.restore();  // must not undo the first session's handlers
    EXPECT_EQ(dispositionOf(SIGPIPE), SIG_IGN);
  }
  EXPECT_EQ(dispositionOf(SIGPIPE), pipeBefore);
  EXPECT_EQ(dispositionOf(SIGTERM), termBefore);
  EXPECT_EQ(dispositionOf(SIGHUP), SIG_IGN);
  ::sigaction(SIGHUP, &savedHangup, nullptr);
  ::close(fds[0]);
  ::close(fds[1]);
}

// How a child process running a session on a pty comes to its end: a
// signal sent to it, std::terminate, or exit().
enum class Ending { signal, terminate, exit };

struct EndingCase {
  const char* name;
  Ending ending;
  int signal;      // the signal sent, and the one it must die by; or 0
  int exitStatus;  // when it exits instead
};

// The ending-signal action of the child: one byte to the parent.
int hookFd = -1;
void markHookRun() noexcept {
  const char mark = 'H';
  (void)!::write(hookFd, &mark, 1);
}

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class TerminalSessionEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(TerminalSessionEnding, GivesTheTerminalBack) {
  const EndingCase& c = GetParam();
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const termios original = settingsOf(pty.slave());
  int ready[2], go[2], hook[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(hook, O_CLOEXEC | O_NONBLOCK), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 2);  // the terminate handler's message
    hookFd = hook[1];
    setEndingSignalHook(markHookRun);
    TerminalSession session(pty.slave(), pty.slave());
    if (session.begin() != 0) ::_exit(100);
    char byte = 'r';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(101);
    while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
    }
    switch (c.ending) {
      case Ending::terminate:
        std::terminate();
      case Ending::exit:
        std::exit(c.exitStatus);
      default:
        for (;;) ::pause();
    }
  }

  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(settingsOf(pty.slave()).c_lflag & ICANON, 0u) << "the child had set raw mode";
  // Keys typed ahead, never read by the child; they must have reached the
  // terminal's queue before the end.
  ASSERT_EQ(::write(pty.master(), "typed", 5), 5);
  for (int i = 0, queuedAhead = 0; i < 200 && queuedAhead < 5; ++i) {
    ::ioctl(pty.slave(), FIONREAD, &queuedAhead);
    if (queuedAhead < 5) ::usleep(1000);
  }
  ASSERT_EQ(::write(go[1], &byte, 1), 1);
  if (c.ending == Ending::signal) ::kill(child, c.signal);

  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (c.signal != 0) {
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
  } else {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
  }
  EXPECT_TRUE(sameSettings(settingsOf(pty.slave()), original));
  EXPECT_EQ(occurrences(pty.drain(), terminalEmergencyGiveBackSequence), 1u);
  // An end by a signal leaves no typed-ahead keys for the shell and runs the
  // ending-signal action once; exit() does neither.
  int queued = -1;
  ASSERT_EQ(::ioctl(pty.slave(), FIONREAD, &queued), 0);
  char marks[4];
  const ssize_t hookRuns = ::read(hook[0], marks, sizeof marks);
  if (c.signal != 0) {
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(hookRuns, 1);
  } else {
    EXPECT_EQ(queued, 5);
    EXPECT_EQ(hookRuns, -1);
  }
  for (const int fd : {ready[0], ready[1], go[0], go[1], hook[0], hook[1]}) ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Endings, TerminalSessionEnding,
                         ::testing::Values(EndingCase{"Sigterm", Ending::signal, SIGTERM, 0},
                                           EndingCase{"Sighup", Ending::signal, SIGHUP, 0},
                                           EndingCase{"Sigusr1", Ending::signal, SIGUSR1, 0},
                                           EndingCase{"Sigalrm", Ending::signal, SIGALRM, 0},
                                           EndingCase{"UncaughtTerminate", Ending::terminate, SIGABRT, 0},
                                           EndingCase{"ExitWhileActive", Ending::exit, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef __SANITIZE_ADDRESS__
// A fault sent from outside; under the address sanitizer its own handler
// takes the fault over and ends the process its own way.
INSTANTIATE_TEST_SUITE_P(Faults, TerminalSessionEnding,
                         ::testing::Values(EndingCase{"SigsegvByKill", Ending::signal, SIGSEGV, 0}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace tavir::platform
