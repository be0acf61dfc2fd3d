#include "platform/terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/ending_signal_hook.h"
#include "platform/fd_io.h"
#include "platform/terminal_give_back.h"

namespace tavir::platform {
namespace {

// Signals whose default action ends the process at someone's request: given
// back to the default action and raised again once the terminal is restored.
// The real-time signals join them at run time (SIGRTMIN is not a constant).
constexpr int requestSignals[] = {SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};
// Signals a bug raises: their earlier handler (a sanitizer's, or the default)
// takes over once the terminal is restored.
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int stopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// Signals that only wake the main flow.
constexpr int wakeSignals[] = {SIGWINCH, SIGCONT};

// Process-wide because the signal handlers need it. Written only while no
// session is live; `live` is set last and cleared first.
std::atomic<bool> live{false};
// The terminal was given back for a stop and is to be taken again.
std::atomic<bool> suspended{false};
std::atomic<bool> resizePending{false};
std::atomic<bool> continuePending{false};
bool sessionInstalled = false;
bool rawModeSet = false;
int sessionTerminalFd = -1;
int sessionDisplayFd = -1;
int wakePipe[2] = {-1, -1};
termios originalSettings{};
termios rawSettings{};

enum class Role { untouched, request, fault, stop, wake, ignore };
Role roles[_NSIG]{};
struct sigaction saved[_NSIG]{};
std::terminate_handler savedTerminate = nullptr;
bool atExitRegistered = false;

void putSettingsBack(int fd, const termios& settings) {
  while (::tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

bool inForeground() { return ::tcgetpgrp(sessionTerminalFd) == ::getpgrp(); }

void wakeMainFlow() {
  const char byte = 0;
  // The pipe is non-blocking: a full pipe already wakes the wait.
  if (wakePipe[1] >= 0) (void)!::write(wakePipe[1], &byte, 1);
}

// Async-signal-safe: tcsetattr, tcflush, write and poll only. Runs at most
// once per taking of the terminal, whichever end comes first. The handlers
// run with SIGTTOU blocked, so a give-back from the background does not stop
// the process.
void giveTerminalBack(std::string_view sequence, bool discardTypedAhead) {
  if (!live.exchange(false)) return;
  const int savedErrno = errno;
  if (rawModeSet) {
    putSettingsBack(sessionTerminalFd, originalSettings);
    if (discardTypedAhead) (void)::tcflush(sessionTerminalFd, TCIFLUSH);
  }
  if (sessionDisplayFd >= 0) writeAll(sessionDisplayFd, sequence);
  errno = savedErrno;
}

struct sigaction handlerOf(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current;
}

void setDefault(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
}

void setMasked(int signal, int how) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(how, &only, nullptr);
}

// Stops the process by `signal` until it is continued. The kernel discards
// a stop signal in an orphaned process group; SIGSTOP then stops it all the
// same. Runs inside a handler that blocks every signal.
void stopUntilContinued(int signal) {
  // Forget an earlier continue, so that a pending SIGCONT afterwards tells
  // that this stop happened.
  struct sigaction ours = handlerOf(SIGCONT);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGCONT, &ignore, nullptr);
  ::sigaction(SIGCONT, &ours, nullptr);

  const struct sigaction stopHandler = handlerOf(signal);
  setDefault(signal);
  setMasked(signal, SIG_UNBLOCK);
  ::raise(signal);
  setMasked(signal, SIG_BLOCK);
  sigset_t pending;
  sigemptyset(&pending);
  ::sigpending(&pending);
  if (!sigismember(&pending, SIGCONT)) ::raise(SIGSTOP);
  ::sigaction(signal, &stopHandler, nullptr);
}

// A process that gave the terminal back for a stop waits, stopped, until it
// is in the foreground again.
void stopWhileInBackground() {
  while (suspended.load() && !inForeground()) stopUntilContinued(SIGTTOU);
}

extern "C" void onRequestSignal(int signal) {
  giveTerminalBack(terminalEmergencyGiveBackSequence, true);
  runEndingSignalHook();
  setDefault(signal);
  // Blocked while this handler runs; delivered, with the default action, as
  // soon as it returns.
  ::raise(signal);
}

extern "C" void onFaultSignal(int signal, siginfo_t* info, void*) {
  giveTerminalBack(terminalEmergencyGiveBackSequence, true);
  runEndingSignalHook();
  struct sigaction previous = saved[signal];
  if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  ::sigaction(signal, &previous, nullptr);
  // A real fault happens again when the instruction is retried and reaches
  // the earlier handler with its own details; a sent signal must be raised.
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

extern "C" void onStopSignal(int signal) {
  const int savedErrno = errno;
  if (live.load() && rawModeSet) {
    live.store(false);
    suspended.store(true);
    putSettingsBack(sessionTerminalFd, originalSettings);
    // In the background the terminal is another job's: nothing is written.
    if (sessionDisplayFd >= 0 && inForeground()) writeAll(sessionDisplayFd, terminalEmergencyGiveBackSequence);
  }
  stopUntilContinued(signal);
  stopWhileInBackground();
  continuePending.store(true);
  wakeMainFlow();
  errno = savedErrno;
}

extern "C" void onWakeSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGCONT) {
    // Stopped from outside (SIGSTOP) and continued in the background: the
    // terminal is another job's now; wait for the foreground untouched.
    if (live.load() && rawModeSet && !inForeground()) {
      live.store(false);
      suspended.store(true);
    }
    stopWhileInBackground();
    continuePending.store(true);
  } else {
    resizePending.store(true);
  }
  wakeMainFlow();
  errno = savedErrno;
}

[[noreturn]] void onTerminate() {
  // The process ends by SIGABRT: typed-ahead keys go as at any signal end.
  giveTerminalBack(terminalEmergencyGiveBackSequence, true);
  if (savedTerminate != nullptr) savedTerminate();
  std::abort();
}

void onExit() { giveTerminalBack(terminalEmergencyGiveBackSequence, false); }

termios rawFrom(termios settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

bool isRequestSignal(int signal) {
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
  for (const int request : requestSignals)
    if (request == signal) return true;
  return false;
}

// Keeps the signals that end the process, stop it or wake it from cutting
// into a begin, a restore or a taking of the terminal. SIGTTOU stays
// deliverable, so that a terminal change from the background stops the
// process instead of happening.
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal = 1; signal < _NSIG; ++signal)
      if (isRequestSignal(signal)) sigaddset(&blocked, signal);
    for (const int signal : {SIGTSTP, SIGWINCH, SIGCONT}) sigaddset(&blocked, signal);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~HandledSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t previous_{};
};

void install(int signal, Role role) {
  struct sigaction handler {};
  // No handler cuts into another: each may give the terminal back.
  sigfillset(&handler.sa_mask);
  switch (role) {
    case Role::request: handler.sa_handler = onRequestSignal; break;
    case Role::fault:
      handler.sa_sigaction = onFaultSignal;
      handler.sa_flags = SA_SIGINFO;
      break;
    case Role::stop:
      handler.sa_handler = onStopSignal;
      handler.sa_flags = SA_RESTART;
      break;
    case Role::wake:
      handler.sa_handler = onWakeSignal;
      handler.sa_flags = SA_RESTART;
      break;
    case Role::ignore: handler.sa_handler = SIG_IGN; break;
    case Role::untouched: return;
  }
  ::sigaction(signal, &handler, &saved[signal]);
  roles[signal] = role;
}

bool wasIgnored(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

// As install, but a signal that was ignored at start stays ignored (nohup).
// One call in the usual case: the earlier action comes back with the new one.
// Only for signals blocked while the handlers are installed.
void installUnlessIgnored(int signal, Role role) {
  install(signal, role);
  if (!wasIgnored(saved[signal])) return;
  ::sigaction(signal, &saved[signal], nullptr);
  roles[signal] = Role::untouched;
}

void installHandlers() {
  for (int signal = 1; signal < _NSIG; ++signal)
    if (isRequestSignal(signal)) installUnlessIgnored(signal, Role::request);
  for (const int signal : faultSignals) install(signal, Role::fault);
  // The stop signals are not blocked meanwhile: look before taking them.
  for (const int signal : stopSignals)
    if (!wasIgnored(handlerOf(signal))) install(signal, Role::stop);
  for (const int signal : wakeSignals) install(signal, Role::wake);
  install(SIGPIPE, Role::ignore);
  install(SIGXFSZ, Role::ignore);
  savedTerminate = std::set_terminate(onTerminate);
  if (!atExitRegistered) atExitRegistered = std::atexit(onExit) == 0;
}

void uninstallHandlers() {
  for (int signal = 1; signal < _NSIG; ++signal) {
    if (roles[signal] == Role::untouched) continue;
    ::sigaction(signal, &saved[signal], nullptr);
    roles[signal] = Role::untouched;
  }
  std::set_terminate(savedTerminate);
}

void openWakePipe() {
  if (wakePipe[0] >= 0) return;
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
}

void closeWakePipe() {
  for (int& fd : wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void emptyWakePipe() {
  char bytes[64];
  while (wakePipe[0] >= 0 && ::read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

TerminalSession::TerminalSession(int terminalFd, int displayFd) : terminalFd_(terminalFd), displayFd_(displayFd) {}

TerminalSession::~TerminalSession() { restore(); }

bool TerminalSession::rawModeOn() const { return installed_ && rawModeSet; }

bool TerminalSession::ownsTerminal() const { return installed_ && rawModeSet && live.load(); }

int TerminalSession::wakeFd() const { return installed_ ? wakePipe[0] : -1; }

int TerminalSession::begin() {
  if (installed_) return rawModeSet ? 0 : ENOTTY;
  if (sessionInstalled) return EBUSY;
  HandledSignalsBlocked blocked;

  int result = 0;
  termios original{};
  if (terminalFd_ < 0) {
    result = ENOTTY;
  } else {
    while (::tcgetattr(terminalFd_, &original) != 0) {
      if (errno == EINTR) continue;
      result = errno;
      break;
    }
  }
  rawModeSet = false;
  suspended.store(false);
  resizePending.store(false);
  continuePending.store(false);
  sessionTerminalFd = terminalFd_;
  sessionDisplayFd = displayFd_;
  originalSettings = original;
  rawSettings = rawFrom(original);
  openWakePipe();
  installHandlers();
  sessionInstalled = true;
  installed_ = true;
  live.store(true);

  if (result == 0) {
    // Started in the background, this stops the process (SIGTTOU) until it
    // is brought to the foreground.
    while (::tcsetattr(terminalFd_, TCSANOW, &rawSettings) != 0) {
      if (errno == EINTR) continue;
      result = errno;
      break;
    }
    // Raw mode may be partly applied even when tcsetattr failed.
    rawModeSet = true;
  }
  return result;
}

bool TerminalSession::takeEvents() {
  if (!installed_) return false;
  emptyWakePipe();
  const bool resized = resizePending.exchange(false);
  const bool continued = continuePending.exchange(false);
  if (continued && suspended.load()) {
    HandledSignalsBlocked blocked;
    // Should the process be in the background after all, this stops it
    // (SIGTTOU, with the terminal not taken) until the foreground.
    while (::tcsetattr(terminalFd_, TCSANOW, &rawSettings) != 0 && errno == EINTR) {
    }
    suspended.store(false);
    live.store(true);
  }
  if (suspended.load()) return false;
  return resized || continued;
}

void TerminalSession::restore(bool writeGiveBack) {
  if (!installed_) return;
  HandledSignalsBlocked blocked;
  giveTerminalBack(writeGiveBack ? terminalGiveBackSequence : std::string_view{}, false);
  uninstallHandlers();
  closeWakePipe();
  rawModeSet = false;
  suspended.store(false);
  sessionInstalled = false;
  installed_ = false;
}

}  // namespace tavir::platform
