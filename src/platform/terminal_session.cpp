#include "platform/terminal_session.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/fd_io.h"
#include "platform/terminal_give_back.h"

namespace tavir::platform {
namespace {

// Signals that end the process by request: given back to the default action
// and raised again once the terminal is restored. Left alone when the run
// started with them ignored (nohup).
constexpr int endingSignals[] = {SIGTERM, SIGHUP};
// Signals a bug raises: their earlier handler (a sanitizer's, or the default)
// takes over once the terminal is restored.
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Process-wide because the signal handlers need it. Written only while no
// session is live; `live` is set last and cleared first.
std::atomic<bool> live{false};
bool sessionInstalled = false;
bool rawModeSet = false;
int sessionTerminalFd = -1;
int sessionDisplayFd = -1;
termios originalSettings{};
struct sigaction savedEnding[std::size(endingSignals)]{};
bool endingInstalled[std::size(endingSignals)]{};
struct sigaction savedFault[std::size(faultSignals)]{};
struct sigaction savedPipe{};
std::terminate_handler savedTerminate = nullptr;
bool atExitRegistered = false;

void putSettingsBack(int fd, const termios& settings) {
  while (::tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

// Async-signal-safe: tcsetattr, write and poll only. Runs at most once per
// session, whichever end comes first.
void giveTerminalBack(std::string_view sequence) {
  if (!live.exchange(false)) return;
  const int savedErrno = errno;
  if (rawModeSet) putSettingsBack(sessionTerminalFd, originalSettings);
  if (sessionDisplayFd >= 0) writeAll(sessionDisplayFd, sequence);
  errno = savedErrno;
}

extern "C" void onEndingSignal(int signal) {
  giveTerminalBack(terminalEmergencyGiveBackSequence);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // Blocked while this handler runs; delivered, with the default action, as
  // soon as it returns.
  ::raise(signal);
}

extern "C" void onFaultSignal(int signal, siginfo_t* info, void*) {
  giveTerminalBack(terminalEmergencyGiveBackSequence);
  for (std::size_t i = 0; i < std::size(faultSignals); ++i) {
    if (faultSignals[i] != signal) continue;
    struct sigaction previous = savedFault[i];
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    ::sigaction(signal, &previous, nullptr);
  }
  // A real fault happens again when the instruction is retried and reaches
  // the earlier handler with its own details; a sent signal must be raised.
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

[[noreturn]] void onTerminate() {
  giveTerminalBack(terminalEmergencyGiveBackSequence);
  if (savedTerminate != nullptr) savedTerminate();
  std::abort();
}

void onExit() { giveTerminalBack(terminalEmergencyGiveBackSequence); }

termios rawFrom(termios settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// Keeps SIGTERM and SIGHUP from cutting into a begin or restore.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : endingSignals) sigaddset(&blocked, signal);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~EndingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t previous_{};
};

void installHandlers() {
  for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
    ::sigaction(endingSignals[i], nullptr, &savedEnding[i]);
    endingInstalled[i] = (savedEnding[i].sa_flags & SA_SIGINFO) || savedEnding[i].sa_handler != SIG_IGN;
    if (!endingInstalled[i]) continue;
    struct sigaction handler {};
    handler.sa_handler = onEndingSignal;
    sigemptyset(&handler.sa_mask);
    ::sigaction(endingSignals[i], &handler, nullptr);
  }
  for (std::size_t i = 0; i < std::size(faultSignals); ++i) {
    struct sigaction handler {};
    handler.sa_sigaction = onFaultSignal;
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    ::sigaction(faultSignals[i], &handler, &savedFault[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &savedPipe);
  savedTerminate = std::set_terminate(onTerminate);
  if (!atExitRegistered) atExitRegistered = std::atexit(onExit) == 0;
}

void uninstallHandlers() {
  for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
    if (endingInstalled[i]) ::sigaction(endingSignals[i], &savedEnding[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(faultSignals); ++i) ::sigaction(faultSignals[i], &savedFault[i], nullptr);
  ::sigaction(SIGPIPE, &savedPipe, nullptr);
  std::set_terminate(savedTerminate);
}

}  // namespace

TerminalSession::TerminalSession(int terminalFd, int displayFd) : terminalFd_(terminalFd), displayFd_(displayFd) {}

TerminalSession::~TerminalSession() { restore(); }

bool TerminalSession::rawModeOn() const { return installed_ && rawModeSet; }

int TerminalSession::begin() {
  if (installed_) return rawModeSet ? 0 : ENOTTY;
  if (sessionInstalled) return EBUSY;
  EndingSignalsBlocked blocked;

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
  sessionTerminalFd = terminalFd_;
  sessionDisplayFd = displayFd_;
  originalSettings = original;
  installHandlers();
  sessionInstalled = true;
  installed_ = true;
  live.store(true);

  if (result == 0) {
    const termios raw = rawFrom(original);
    while (::tcsetattr(terminalFd_, TCSANOW, &raw) != 0) {
      if (errno == EINTR) continue;
      result = errno;
      break;
    }
    // Raw mode may be partly applied even when tcsetattr failed.
    rawModeSet = true;
  }
  return result;
}

void TerminalSession::restore() {
  if (!installed_) return;
  EndingSignalsBlocked blocked;
  giveTerminalBack(terminalGiveBackSequence);
  uninstallHandlers();
  rawModeSet = false;
  sessionInstalled = false;
  installed_ = false;
}

LinuxSystemControl::~LinuxSystemControl() { restoreBreak(); }

void LinuxSystemControl::makeBreakInert() {
  if (inert_) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &savedInterrupt_);
  ::sigaction(SIGQUIT, &ignore, &savedQuit_);
  inert_ = true;
}

void LinuxSystemControl::restoreBreak() {
  if (!inert_) return;
  ::sigaction(SIGINT, &savedInterrupt_, nullptr);
  ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  inert_ = false;
}

void LinuxSystemControl::pause(std::chrono::milliseconds length) {
  if (length.count() <= 0) return;
  timespec remaining{static_cast<std::time_t>(length.count() / 1000), static_cast<long>(length.count() % 1000) * 1000000L};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace tavir::platform
