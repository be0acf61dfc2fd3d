#include "platform/linux/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux/linux_keyboard.h"
#include "platform/linux/process_signals.h"
#include "platform/terminal_give_back.h"
#include "support/pseudo_terminal.h"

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
  struct sigaction ignore {
  }, savedHangup{};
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
    const auto pipeDuringRun = dispositionOf(SIGPIPE);
    EXPECT_NE(pipeDuringRun, pipeBefore);
    EXPECT_NE(dispositionOf(SIGTERM), termBefore);
    EXPECT_EQ(dispositionOf(SIGHUP), SIG_IGN);  // stays ignored

    TerminalSession second(fds[0], -1);
    EXPECT_EQ(second.begin(), EBUSY);
    second.restore();  // must not undo the first session's handlers
    EXPECT_EQ(dispositionOf(SIGPIPE), pipeDuringRun);
  }
  EXPECT_EQ(dispositionOf(SIGPIPE), pipeBefore);
  EXPECT_EQ(dispositionOf(SIGTERM), termBefore);
  EXPECT_EQ(dispositionOf(SIGHUP), SIG_IGN);
  ::sigaction(SIGHUP, &savedHangup, nullptr);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(TerminalSession, HandlersRunOnAnAlternateStackForTheRun) {
  stack_t before{};
  ASSERT_EQ(::sigaltstack(nullptr, &before), 0);
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  {
    TerminalSession session(pty.slave(), -1);
    ASSERT_EQ(session.begin(), 0);
    stack_t during{};
    ASSERT_EQ(::sigaltstack(nullptr, &during), 0);
    EXPECT_FALSE(during.ss_flags & SS_DISABLE);
    EXPECT_GE(during.ss_size, 32u * 1024);
    for (const int signal : {SIGSEGV, SIGBUS, SIGTERM, SIGTSTP}) {
      struct sigaction current {};
      ::sigaction(signal, nullptr, &current);
      EXPECT_TRUE(current.sa_flags & SA_ONSTACK) << signal;
    }
  }
  // One that was there before (a sanitizer's) is kept throughout.
  stack_t after{};
  ASSERT_EQ(::sigaltstack(nullptr, &after), 0);
  EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
  EXPECT_EQ(after.ss_sp, before.ss_sp);
}

// How a child process running a session on a pty comes to its end: a
// signal sent to it, std::terminate, exit(), a keyboard whose input has
// ended, or an overflow of its stack.
enum class Ending { signal, terminate, exit, keyboardEnds, stackOverflow };

// Keeps the recursion below going, unknown to the compiler.
volatile bool keepRecursing = true;

// Uses up the main stack: each frame is large, and the work after the call
// keeps it from becoming a loop.
int exhaustStack(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  const int below = keepRecursing ? exhaustStack(depth + 1) : 0;
  return below + frame[0];
}

struct EndingCase {
  const char* name;
  Ending ending;
  int signal;      // the signal sent, and the one it must die by; or 0
  int exitStatus;  // when it exits instead
};

// The ending-signal action of the child: one byte to the parent.
int hookFd = -1;
struct MarkHookRun final : EndingSignalAction {
  void atEndingSignal() noexcept override {
    const char mark = 'H';
    (void)!::write(hookFd, &mark, 1);
  }
} markHookRun;

// In the child: the ending-signal action marks `fd`.
void markEndingSignalsOn(int fd) {
  hookFd = fd;
  processSignals().setAction(ProcessSignals::Owner::standardStreams, &markHookRun);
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
    markEndingSignalsOn(hook[1]);
    TerminalSession session(pty.slave(), pty.slave());
    if (session.begin() != 0) ::_exit(100);
    char byte = 'r';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(101);
    while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
    }
    switch (c.ending) {
      case Ending::terminate: std::terminate();
      case Ending::exit: std::exit(c.exitStatus);
      case Ending::keyboardEnds: {
        int ended[2];
        if (::pipe(ended) != 0) ::_exit(102);
        ::close(ended[1]);
        LinuxKeyboard keyboard(ended[0]);
        keyboard.waitKey();
        ::_exit(103);
      }
      case Ending::stackOverflow: ::_exit(exhaustStack(0));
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
                                           EndingCase{"ExitWhileActive", Ending::exit, 0, 3},
                                           // As a hang-up, the terminal given back first.
                                           EndingCase{"KeyboardInputEnded", Ending::keyboardEnds, SIGHUP, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef __SANITIZE_ADDRESS__
// A fault sent from outside, and a real one with no stack left for a
// handler but the alternate one; under the address sanitizer its own handler
// takes the fault over and ends the process its own way.
INSTANTIATE_TEST_SUITE_P(Faults, TerminalSessionEnding,
                         ::testing::Values(EndingCase{"SigsegvByKill", Ending::signal, SIGSEGV, 0},
                                           EndingCase{"StackOverflow", Ending::stackOverflow, SIGSEGV, 0}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// The status of `child` once it has ended (or, with WUNTRACED, stopped)
// within `timeout`; nothing if it is still running then.
std::optional<int> waitWithin(pid_t child, std::chrono::milliseconds timeout, int options = 0) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (::waitpid(child, &status, options | WNOHANG) == child) return status;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    ::usleep(2000);
  }
}

// Ends a child the test has given up on.
void killChild(pid_t child) {
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// A child's session on a pseudo-terminal of its own, with the settings from
// before and a pipe on which each ending-signal action leaves a mark.
struct MarkedChildTerminal {
  PseudoTerminal pty;
  termios original{};
  int hook[2] = {-1, -1};

  bool ready() {
    if (!pty.ok()) return false;
    original = settingsOf(pty.slave());
    return ::pipe2(hook, O_CLOEXEC | O_NONBLOCK) == 0;
  }
  // How many ending-signal actions ran (up to four are read).
  ssize_t marks() {
    char marked[4];
    return ::read(hook[0], marked, sizeof marked);
  }
  ~MarkedChildTerminal() {
    for (const int fd : hook)
      if (fd >= 0) ::close(fd);
  }
};

// The children below lead process groups of their own, so that whether a
// stop is discarded does not depend on the group the tests run in.

TEST(TerminalSessionStop, AnEndingSignalSentWhileStoppedEndsTheRunOnTheContinue) {
  MarkedChildTerminal run;
  ASSERT_TRUE(run.ready());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);
    markEndingSignalsOn(run.hook[1]);
    TerminalSession session(run.pty.slave(), run.pty.slave());
    if (session.begin() != 0) ::_exit(100);
    // As while the terminal is being taken, where the ending signals wait.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &term, nullptr);
    ::raise(SIGTSTP);
    ::_exit(101);
  }
  const auto stopped = waitWithin(child, std::chrono::seconds(3), WUNTRACED);
  if (!stopped || !WIFSTOPPED(*stopped)) killChild(child);
  ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
  EXPECT_TRUE(sameSettings(settingsOf(run.pty.slave()), run.original)) << "given back for the stop";

  // As bash's and zsh's kill of a stopped job.
  ::kill(child, SIGTERM);
  ::kill(child, SIGCONT);
  const auto ended = waitWithin(child, std::chrono::seconds(3));
  if (!ended) killChild(child);
  ASSERT_TRUE(ended) << "still running or stopped again";
  ASSERT_TRUE(WIFSIGNALED(*ended)) << *ended;
  EXPECT_EQ(WTERMSIG(*ended), SIGTERM);
  // The stop's give-back and nothing after it: the terminal was not the
  // run's any more.
  EXPECT_EQ(run.pty.drain(), std::string(terminalEmergencyGiveBackSequence));
  EXPECT_EQ(run.marks(), 1);
}

TEST(TerminalSessionStop, InAnOrphanedProcessGroupAStopTakesTheTerminalAgainAndTheRunGoesOn) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A new session: its group has no member whose parent could continue it.
    ::setsid();
    TerminalSession session(pty.slave(), pty.slave());
    if (session.begin() != 0) ::_exit(100);
    ::raise(SIGTSTP);
    // Not stopped: the next look at the events takes raw mode again and asks
    // for a repaint.
    if (!session.takeEvents()) ::_exit(101);
    if (!session.ownsTerminal() || (settingsOf(pty.slave()).c_lflag & ICANON) != 0) ::_exit(102);
    ::_exit(0);
  }
  const auto ended = waitWithin(child, std::chrono::seconds(3), WUNTRACED);
  if (!ended || !WIFEXITED(*ended)) killChild(child);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(WIFSTOPPED(*ended)) << "stopped for good";
  ASSERT_TRUE(WIFEXITED(*ended)) << *ended;
  EXPECT_EQ(WEXITSTATUS(*ended), 0);
}

TEST(TerminalSessionStop, ATerminalGoneWhileStoppedEndsTheRunAsAHangUpWhereSighupIsIgnored) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  int report[2], hungUp[2], hook[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(hungUp, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(hook, O_CLOEXEC | O_NONBLOCK), 0);
  // A session leader standing for the shell, with the run as its job in the
  // foreground of the pty. Its status tells how the job ended: the signal
  // that killed it, or 90 and up when it did not end so.
  const pid_t leader = ::fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    ::close(pty.master());
    ::setsid();
    const int tty = ::open(pty.slavePath().c_str(), O_RDWR);
    if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(90);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTTOU, SIG_IGN);
    int go[2];
    if (::pipe(go) != 0) ::_exit(91);
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      char byte = 0;
      if (::read(go[0], &byte, 1) != 1) ::_exit(92);
      ::signal(SIGTTOU, SIG_DFL);
      ::signal(SIGHUP, SIG_IGN);  // as under nohup
      markEndingSignalsOn(hook[1]);
      TerminalSession session(tty, tty);
      if (session.begin() != 0) ::_exit(93);
      ::raise(SIGTSTP);
      ::_exit(94);
    }
    ::setpgid(job, job);
    ::tcsetpgrp(tty, job);
    if (::write(go[1], "g", 1) != 1) ::_exit(95);
    const auto stopped = waitWithin(job, std::chrono::seconds(3), WUNTRACED);
    if (!stopped || !WIFSTOPPED(*stopped)) ::_exit(96);
    char byte = 's';
    if (::write(report[1], &byte, 1) != 1 || ::read(hungUp[0], &byte, 1) != 1) ::_exit(97);
    // What a shell does for its stopped jobs when its terminal hangs up.
    ::killpg(job, SIGHUP);
    ::killpg(job, SIGCONT);
    const auto ended = waitWithin(job, std::chrono::seconds(3));
    if (!ended) {
      killChild(job);
      ::_exit(98);
    }
    ::_exit(WIFSIGNALED(*ended) ? WTERMSIG(*ended) : 99);
  }
  char byte = 0;
  ASSERT_EQ(::read(report[0], &byte, 1), 1) << "the job never stopped";
  pty.closeMaster();
  ASSERT_EQ(::write(hungUp[1], "h", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(leader, &status, 0), leader);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), SIGHUP);
  char marks[4];
  EXPECT_EQ(::read(hook[0], marks, sizeof marks), 1);
  for (const int fd : {report[0], report[1], hungUp[0], hungUp[1], hook[0], hook[1]}) ::close(fd);
}

// How a run that took the terminal and drew, and then lost the foreground to
// another job without being stopped, comes to its end.
// `waitsForAKey`: nothing ends it but the run's own look at the terminal.
// `reads`: it reads the terminal, which stops it in the background.
enum class LostForegroundEnd { signal, keyboardEnds, exit, restore, waitsForAKey, reads };

struct LostForegroundCase {
  const char* name;
  LostForegroundEnd end;
  // No parent of the run's group is left in the terminal's session, as for
  // `(tavir </dev/tty &)` typed at bash: a write from the background then
  // fails with EIO under TOSTOP instead of stopping the run.
  bool orphaned;
  // The shell puts settings of its own on the terminal with the next job;
  // otherwise the job after the run changes nothing (as sleep).
  bool shellSetsItsOwn;
  // What the shell side reports: the signal the run died by, 64 + its exit
  // status, or 0 for an orphaned run that ended (no one can wait for it).
  int reported;
};

void PrintTo(const LostForegroundCase& c, std::ostream* out) { *out << c.name; }

class TerminalSessionLostForeground : public ::testing::TestWithParam<LostForegroundCase> {};

// The states the shell side reports beside the run's end.
constexpr int runStopped = 96;
constexpr int runStillThere = 98;

TEST_P(TerminalSessionLostForeground, TheDrawingsModesGoBackAndTheSettingsOnlyWhereStillTheRuns) {
  const LostForegroundCase& c = GetParam();
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const termios original = settingsOf(pty.slave());
  termios shells = original;
  // Asks background jobs to stop at their output, and differs from both the
  // run's settings and the ones from before it.
  shells.c_lflag |= TOSTOP;
  // A session leader standing for the shell; the run's parent stands for the
  // subshell that started it, and leaves at once when the run is orphaned.
  const pid_t leader = ::fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    ::close(pty.master());
    ::setsid();
    const int tty = ::open(pty.slavePath().c_str(), O_RDWR);
    if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(90);
    ::signal(SIGTTOU, SIG_IGN);
    int begun[2], go[2], alive[2];
    if (::pipe(begun) != 0 || ::pipe(go) != 0 || ::pipe(alive) != 0) ::_exit(91);
    const pid_t parent = ::fork();
    if (parent == 0) {
      int start[2];
      if (::pipe(start) != 0) ::_exit(91);
      const pid_t run = ::fork();
      if (run == 0) {
        ::setpgid(0, 0);
        char byte = 0;
        if (::read(start[0], &byte, 1) != 1) ::_exit(92);
        ::signal(SIGTTOU, SIG_DFL);
        TerminalSession session(tty, tty);
        if (session.begin() != 0) ::_exit(93);
        // The drawing's set-up: autowrap off.
        if (::write(tty, "\x1b[?7l", 5) != 5) ::_exit(94);
        const pid_t self = ::getpid();
        if (::write(begun[1], &self, sizeof self) != sizeof self) ::_exit(95);
        while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
        }
        switch (c.end) {
          case LostForegroundEnd::keyboardEnds: {
            int ended[2];
            if (::pipe(ended) != 0) ::_exit(91);
            ::close(ended[1]);
            LinuxKeyboard keyboard(ended[0]);
            keyboard.waitKey();
            ::_exit(92);
          }
          case LostForegroundEnd::waitsForAKey: {
            LinuxKeyboard keyboard(
                tty, session.wakeFd(), [&session] { session.takeEvents(); }, {},
                [&session] { return session.lostTheTerminalForGood(); });
            keyboard.waitKey();
            ::_exit(92);
          }
          case LostForegroundEnd::reads: (void)!::read(tty, &byte, 1); ::_exit(92);
          case LostForegroundEnd::exit: std::exit(3);
          case LostForegroundEnd::restore: session.restore(); ::_exit(0);
          case LostForegroundEnd::signal:
            for (;;) ::pause();
        }
      }
      ::close(alive[1]);
      ::setpgid(run, run);
      ::tcsetpgrp(tty, run);
      if (::write(start[1], "s", 1) != 1) ::_exit(95);
      if (c.orphaned) ::_exit(0);
      const auto ended = waitWithin(run, std::chrono::seconds(3), WUNTRACED);
      if (!ended || WIFSTOPPED(*ended)) {
        killChild(run);
        ::_exit(ended ? runStopped : runStillThere);
      }
      ::_exit(WIFSIGNALED(*ended) ? WTERMSIG(*ended) : 64 + WEXITSTATUS(*ended));
    }
    ::close(alive[1]);
    pid_t run = 0;
    if (::read(begun[0], &run, sizeof run) != sizeof run) ::_exit(97);
    // The shell gives the terminal to its next job and puts its own settings
    // on it; the run goes on meanwhile.
    ::tcsetpgrp(tty, ::getpgrp());
    if (c.shellSetsItsOwn && ::tcsetattr(tty, TCSANOW, &shells) != 0) ::_exit(91);
    if (c.end == LostForegroundEnd::signal) {
      ::kill(run, SIGTERM);
    } else if (::write(go[1], "g", 1) != 1) {
      ::_exit(95);
    }
    int status = 0;
    if (::waitpid(parent, &status, 0) != parent || !WIFEXITED(status)) ::_exit(99);
    if (!c.orphaned) ::_exit(WEXITSTATUS(status));
    // The run's end closes the last write end of `alive`.
    pollfd gone{alive[0], POLLIN, 0};
    char byte = 0;
    if (::poll(&gone, 1, 3000) != 1 || ::read(alive[0], &byte, 1) != 0) {
      ::kill(run, SIGKILL);
      ::_exit(runStillThere);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(leader, &status, 0), leader);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), c.reported) << runStopped << " is stopped, " << runStillThere << " still there";
  if (c.reported == runStillThere || c.reported == runStopped) {
    // Its shell can still bring it back: neither ended nor stopped by its
    // look at the terminal, and not giving anything back for a stop.
    EXPECT_EQ(pty.drain(), "\x1b[?7l");
    EXPECT_TRUE(sameSettings(settingsOf(pty.slave()), shells)) << "the shell's settings changed";
    return;
  }
  // Autowrap on again, and nothing else: no second give-back, and no
  // settings taken from the job that holds the terminal now.
  const std::string_view giveBack =
      c.end == LostForegroundEnd::restore ? terminalGiveBackSequence : terminalEmergencyGiveBackSequence;
  EXPECT_EQ(pty.drain(), "\x1b[?7l" + std::string(giveBack));
  if (c.shellSetsItsOwn) {
    EXPECT_TRUE(sameSettings(settingsOf(pty.slave()), shells)) << "the shell's settings changed";
  } else {
    EXPECT_TRUE(sameSettings(settingsOf(pty.slave()), original)) << "the run's raw mode left on";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TerminalSessionLostForeground,
    ::testing::Values(LostForegroundCase{"Sigterm", LostForegroundEnd::signal, false, true, SIGTERM},
                      LostForegroundCase{"KeyboardInputEnded", LostForegroundEnd::keyboardEnds, false, true, SIGHUP},
                      LostForegroundCase{"Exit", LostForegroundEnd::exit, false, true, 64 + 3},
                      LostForegroundCase{"Restore", LostForegroundEnd::restore, false, true, 64},
                      LostForegroundCase{"OrphanedSigterm", LostForegroundEnd::signal, true, true, 0},
                      LostForegroundCase{"OrphanedKeyboardInputEnded", LostForegroundEnd::keyboardEnds, true, true, 0},
                      LostForegroundCase{"OrphanedExit", LostForegroundEnd::exit, true, true, 0},
                      LostForegroundCase{"OrphanedRestore", LostForegroundEnd::restore, true, true, 0},
                      LostForegroundCase{"SigtermSettingsStillTheRuns", LostForegroundEnd::signal, false, false,
                                         SIGTERM},
                      LostForegroundCase{"RestoreSettingsStillTheRuns", LostForegroundEnd::restore, false, false, 64},
                      LostForegroundCase{"OrphanedKeyboardInputEndedSettingsStillTheRuns",
                                         LostForegroundEnd::keyboardEnds, true, false, 0},
                      LostForegroundCase{"OrphanedExitSettingsStillTheRuns", LostForegroundEnd::exit, true, false, 0},
                      // The keys go to the job in the foreground: the run, never woken,
                      // sees for itself that none can reach it any more.
                      LostForegroundCase{"WaitingForAKey", LostForegroundEnd::waitsForAKey, false, true, runStillThere},
                      LostForegroundCase{"StoppedByItsRead", LostForegroundEnd::reads, false, true, runStopped},
                      LostForegroundCase{"OrphanedWaitingForAKey", LostForegroundEnd::waitsForAKey, true, true, 0},
                      LostForegroundCase{"OrphanedWaitingForAKeySettingsStillTheRuns", LostForegroundEnd::waitsForAKey,
                                         true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The lowest free descriptor number: a pipe made and not closed raises it.
int lowestFreeDescriptor() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
}

TEST(TerminalSessionWithoutTerminal, TakesOnlyTheEndingSignalsAndMakesNoWakePipe) {
  const int freeBefore = lowestFreeDescriptor();
  const int untouched[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH, SIGCONT};
  void (*before[std::size(untouched)])(int);
  for (std::size_t i = 0; i < std::size(untouched); ++i) before[i] = dispositionOf(untouched[i]);
  const auto termBefore = dispositionOf(SIGTERM);
  {
    TerminalSession session(-1, -1);
    EXPECT_EQ(session.begin(), ENOTTY);
    EXPECT_EQ(session.wakeFd(), -1);
    EXPECT_EQ(lowestFreeDescriptor(), freeBefore);
    for (std::size_t i = 0; i < std::size(untouched); ++i)
      EXPECT_EQ(dispositionOf(untouched[i]), before[i]) << untouched[i];
    EXPECT_NE(dispositionOf(SIGTERM), termBefore);
    EXPECT_NE(dispositionOf(SIGPIPE), SIG_DFL);
    EXPECT_NE(dispositionOf(SIGXFSZ), SIG_DFL);
    EXPECT_FALSE(session.takeEvents());
  }
  EXPECT_EQ(dispositionOf(SIGTERM), termBefore);
}

TEST(TerminalSessionWithoutTerminal, StoppedAnEndingSignalEndsTheRunOnTheContinueWithItsAction) {
  int hook[2];
  ASSERT_EQ(::pipe2(hook, O_CLOEXEC | O_NONBLOCK), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);
    markEndingSignalsOn(hook[1]);
    TerminalSession session(-1, -1);
    if (session.begin() != ENOTTY) ::_exit(100);
    ::raise(SIGTSTP);
    for (;;) ::pause();
  }
  const auto stopped = waitWithin(child, std::chrono::seconds(3), WUNTRACED);
  if (!stopped || !WIFSTOPPED(*stopped)) killChild(child);
  ASSERT_TRUE(stopped && WIFSTOPPED(*stopped));
  EXPECT_EQ(WSTOPSIG(*stopped), SIGTSTP);
  ::kill(child, SIGTERM);
  ::kill(child, SIGCONT);
  const auto ended = waitWithin(child, std::chrono::seconds(3));
  if (!ended) killChild(child);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFSIGNALED(*ended)) << *ended;
  EXPECT_EQ(WTERMSIG(*ended), SIGTERM);
  char marks[4];
  EXPECT_EQ(::read(hook[0], marks, sizeof marks), 1);
  for (const int fd : hook) ::close(fd);
}

// The end of a process: restoreForExit gives the terminal back and puts back
// SIGPIPE, SIGXFSZ and the stop signals; a signal reaching a handler left in
// place afterwards neither gives the terminal back again nor keeps the
// process from dying by it.
TEST(TerminalSessionForExit, LeavesTheHandlersWhoseWorkIsTheDefaultAndTheyAreHarmless) {
  MarkedChildTerminal run;
  ASSERT_TRUE(run.ready());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    markEndingSignalsOn(run.hook[1]);
    const int putBack[] = {SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU};
    void (*before[std::size(putBack)])(int);
    for (std::size_t i = 0; i < std::size(putBack); ++i) before[i] = dispositionOf(putBack[i]);
    const auto termBefore = dispositionOf(SIGTERM);
    TerminalSession session(run.pty.slave(), run.pty.slave());
    if (session.begin() != 0) ::_exit(100);
    session.restoreForExit();
    if (session.active()) ::_exit(101);
    for (std::size_t i = 0; i < std::size(putBack); ++i)
      if (dispositionOf(putBack[i]) != before[i]) ::_exit(110 + static_cast<int>(i));
    if (dispositionOf(SIGTERM) == termBefore) ::_exit(102);
    // A resize and a continue find nothing to do.
    ::raise(SIGWINCH);
    ::raise(SIGCONT);
    ::raise(SIGTERM);
    ::_exit(103);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << (WIFEXITED(status) ? WEXITSTATUS(status) : status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(sameSettings(settingsOf(run.pty.slave()), run.original));
  EXPECT_EQ(run.pty.drain(), std::string(terminalGiveBackSequence));
  EXPECT_EQ(run.marks(), 1);
}

TEST(TerminalSessionForExit, ALaterSessionStillGivesBackTheDispositionsFromBeforeTheFirst) {
  const auto termBefore = dispositionOf(SIGTERM);
  const auto segvBefore = dispositionOf(SIGSEGV);
  TerminalSession first(-1, -1);
  first.begin();
  first.restoreForExit();
  ASSERT_NE(dispositionOf(SIGTERM), termBefore);
  TerminalSession second(-1, -1);
  second.begin();
  second.restore();
  EXPECT_EQ(dispositionOf(SIGTERM), termBefore);
  EXPECT_EQ(dispositionOf(SIGSEGV), segvBefore);
}

}  // namespace
}  // namespace tavir::platform
