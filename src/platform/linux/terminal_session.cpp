#include "platform/linux/terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/linux/fd_io.h"
#include "platform/linux/process_signals.h"
#include "platform/linux/signal_stack.h"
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

enum class Role { untouched, request, fault, stop, wake, writeFailure };

// Everything the session shares with its signal handlers, in one record:
// process-wide, because handlers are. Its rules:
// - The handlers write only the five flags (live, suspended, giveBackOwed
//   and the two pending events), and read the rest.
// - The main flow writes the rest only where no handler can act on it: with
//   the handled signals blocked (begin, restore, restoreForExit with a
//   terminal), before `live` is set or after it is cleared. begin sets
//   `live` last, and every give-back clears it first, with one exchange, so
//   that the terminal is given back once whichever end comes first. (Without
//   a terminal, restoreForExit blocks nothing: no handler there reads what
//   it writes.)
// - The main flow takes the pending events with an exchange (takeEvents).
// - Every member is constant-initialised and trivially destructible, so a
//   handler never meets the record half built, nor destroyed while exit()
//   runs.
struct SessionState {
  std::atomic<bool> live{false};
  // The terminal was given back for a stop and is to be taken again.
  std::atomic<bool> suspended{false};
  // The run has drawn on the display since it last sent the give-back bytes:
  // the modes its drawing set (autowrap off among them) are still on the
  // terminal, whichever job holds it now. Unlike the settings, those are put
  // back from the background too, as no shell knows to put them back.
  std::atomic<bool> giveBackOwed{false};
  std::atomic<bool> resizePending{false};
  std::atomic<bool> continuePending{false};
  bool installed = false;
  bool rawModeSet = false;
  // The session's descriptor is a terminal, and was the controlling one at begin.
  bool hasTerminal = false;
  // The session has a terminal to look after: its settings, or a display to
  // send the give-back bytes to. Without one (both standard streams
  // redirected) only the ending signals, the faults, SIGPIPE and SIGXFSZ are
  // taken, and there is no wake pipe.
  bool withTerminal = false;
  bool terminalWasControlling = false;
  int terminalFd = -1;
  int displayFd = -1;
  // The display opened once more, non-blocking, for the handlers' give-back:
  // a terminal that has stopped reading (frozen, or behind a stalled link)
  // must not hold an ending signal's handler. The shared descriptor keeps its
  // flags: O_NONBLOCK set on it would stay on for the shell. -1 when the
  // display could not be opened again; the handlers then wait for room with
  // a deadline on the display itself.
  int giveBackFd = -1;
  int wakePipe[2] = {-1, -1};
  termios originalSettings{};
  termios rawSettings{};
  // The raw settings as the terminal took them (it may adjust some), when
  // they could be read back.
  termios rawSettingsAsTaken{};
  bool rawSettingsTaken = false;
  // What each signal's handler is, and the action from before the session.
  Role roles[_NSIG]{};
  struct sigaction saved[_NSIG]{};
  std::terminate_handler savedTerminate = nullptr;
  bool atExitRegistered = false;
};
constinit SessionState state;

void putSettingsBack(int fd, const termios& settings) {
  while (::tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

// Another job of the session is in the terminal's foreground: the terminal
// is that job's, and is not to be touched. A terminal that is not the
// controlling one has no jobs; one that is gone has none any more.
bool anotherJobsTerminal() {
  const int savedErrno = errno;
  const pid_t foreground = ::tcgetpgrp(state.terminalFd);
  errno = savedErrno;
  return foreground > 0 && foreground != ::getpgrp();
}

// The terminal is gone: hung up (every call on it fails with EIO), or no
// longer the controlling terminal because its session has ended. No key can
// come from it any more.
bool terminalGone() {
  if (!state.hasTerminal) return false;
  const int savedErrno = errno;
  const bool gone =
      ::tcgetpgrp(state.terminalFd) < 0 && (errno == EIO || (errno == ENOTTY && state.terminalWasControlling));
  errno = savedErrno;
  return gone;
}

// How long a handler's give-back waits for a terminal that takes no bytes.
constexpr int handlerGiveBackMilliseconds = 500;

// The give-back bytes from a handler: what the terminal takes within the
// deadline. Async-signal-safe.
void writeFromHandler(std::string_view sequence) {
  writeAllWithin(state.giveBackFd >= 0 ? state.giveBackFd : state.displayFd, sequence, handlerGiveBackMilliseconds);
}

int openNonBlockingCopy(int fd) {
  // Only a terminal: another file opened again would be written from its start.
  if (fd < 0 || !::isatty(fd)) return -1;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int copy;
  do {
    copy = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (copy < 0 && errno == EINTR);
  return copy;
}

void closeGiveBackCopy() {
  if (state.giveBackFd >= 0) ::close(state.giveBackFd);
  state.giveBackFd = -1;
}

bool sameTerminalSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && ::cfgetispeed(&a) == ::cfgetispeed(&b) &&
         ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

// No job after the run has put settings of its own on the terminal: what is
// there is still the run's raw mode, as the terminal took it.
bool stillTheRunsSettings() {
  if (!state.rawSettingsTaken) return false;
  termios now{};
  while (::tcgetattr(state.terminalFd, &now) != 0)
    if (errno != EINTR) return false;
  return sameTerminalSettings(now, state.rawSettingsAsTaken);
}

// What the terminal made of the raw settings, read back once they are on.
void noteRawSettingsTaken() { state.rawSettingsTaken = ::tcgetattr(state.terminalFd, &state.rawSettingsAsTaken) == 0; }

// Gives the terminal back while another job holds it. Its settings are that
// job's, unless they are still the run's own: a job that does not change
// them (sleep, cat) would otherwise leave them to its shell, and bash keeps
// whatever a job that ended normally left as its own from then on. The keys
// typed ahead are that job's too. The modes the run's drawing set are taken
// back, as nobody else knows of them. SIGTTOU is blocked meanwhile (it is
// already in the handlers), so that TOSTOP neither stops the run at its end
// nor fails the change in an orphaned group; the bytes go out non-blocking,
// as from a handler. Async-signal-safe.
void giveBackFromBackground(std::string_view sequence, bool held, bool owed) {
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &before);
  if (held && state.rawModeSet && stillTheRunsSettings()) putSettingsBack(state.terminalFd, state.originalSettings);
  if (owed && state.displayFd >= 0) writeFromHandler(sequence);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void wakeMainFlow() {
  const char byte = 0;
  // The pipe is non-blocking: a full pipe already wakes the wait.
  if (state.wakePipe[1] >= 0) (void)!::write(state.wakePipe[1], &byte, 1);
}

// Async-signal-safe: tcsetattr, tcflush, write and poll only. Runs at most
// once per taking of the terminal, whichever end comes first. The handlers
// run with SIGTTOU blocked, so a give-back from the background does not stop
// the process.
void giveTerminalBack(std::string_view sequence, bool discardTypedAhead, bool fromHandler) {
  const bool held = state.live.exchange(false);
  const bool owed = state.giveBackOwed.exchange(false);
  if (!held && !owed) return;
  // No terminal to give back: not even the foreground is asked for.
  if (!state.rawModeSet && state.displayFd < 0) return;
  const int savedErrno = errno;
  // Another job has the foreground now: the run was stopped from outside and
  // ended before the continue was seen, or lost the foreground while it ran
  // (started in the background of a group that held it a moment).
  if (anotherJobsTerminal()) {
    giveBackFromBackground(sequence, held, owed);
    errno = savedErrno;
    return;
  }
  if (held && state.rawModeSet) {
    putSettingsBack(state.terminalFd, state.originalSettings);
    if (discardTypedAhead) (void)::tcflush(state.terminalFd, TCIFLUSH);
  }
  if (state.displayFd >= 0 && fromHandler) {
    writeFromHandler(sequence);
  } else if (state.displayFd >= 0) {
    writeAll(state.displayFd, sequence);
  }
  errno = savedErrno;
}

bool wasIgnored(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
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

// The signals this session ends the process by.
sigset_t endingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal = 1; signal < _NSIG; ++signal)
    if (state.roles[signal] == Role::request) sigaddset(&ending, signal);
  return ending;
}

// Ends the process by `signal` as every ending signal does: the terminal
// given back if the run holds it, the keys typed ahead discarded, the
// ending-signal action run, then the signal's default action. The caller
// keeps the handled signals blocked. Async-signal-safe.
[[noreturn]] void endBySignal(int signal) {
  giveTerminalBack(terminalEmergencyGiveBackSequence, true, true);
  processSignals().runEndingActions();
  setDefault(signal);
  setMasked(signal, SIG_UNBLOCK);
  ::raise(signal);
  ::_exit(128 + signal);
}

// Stops the process by `signal` until it is continued. The ending signals
// can arrive meanwhile, whatever the flow that was cut into had blocked: one
// sent while the process is stopped ends it as soon as it is continued, one
// already pending ends it before it stops. In an orphaned process group the
// kernel discards the stop, as no one is left to continue the group; the
// process then simply goes on. Runs inside a handler that blocks every
// signal.
void stopUntilContinued(int signal) {
  const struct sigaction stopHandler = handlerOf(signal);
  setDefault(signal);
  sigset_t open = endingSignals();
  sigaddset(&open, signal);
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &open, &before);
  ::raise(signal);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(signal, &stopHandler, nullptr);
}

extern "C" void onRequestSignal(int signal) { endBySignal(signal); }

// A write to a closed pipe, or past the file size limit, raises SIGPIPE or
// SIGXFSZ in the process itself, as if it had sent them; the write then
// fails, and its caller's rules decide. Sent by another process, they end
// the run as every ending signal does.
extern "C" void onWriteFailureSignal(int signal, siginfo_t* info, void*) {
  if (info != nullptr && info->si_pid != ::getpid()) endBySignal(signal);
}

extern "C" void onFaultSignal(int signal, siginfo_t* info, void*) {
  giveTerminalBack(terminalEmergencyGiveBackSequence, true, true);
  processSignals().runEndingActions();
  struct sigaction previous = state.saved[signal];
  if (wasIgnored(previous)) previous.sa_handler = SIG_DFL;
  ::sigaction(signal, &previous, nullptr);
  // A real fault happens again when the instruction is retried and reaches
  // the earlier handler with its own details; a sent signal must be raised.
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

// The terminal is given back and the process stops; once continued, the
// main flow takes the terminal again (takeEvents), which in the background
// stops the process again until it is in the foreground. The waiting is
// done there, outside this handler, so that every signal can reach it.
extern "C" void onStopSignal(int signal) {
  const int savedErrno = errno;
  if (state.live.load() && state.rawModeSet) {
    state.live.store(false);
    state.suspended.store(true);
    // In the background the terminal is another job's: its settings are
    // left unless still the run's, nothing is written now, and the bytes
    // stay owed to the run's end.
    const bool background = anotherJobsTerminal();
    if (!background || stillTheRunsSettings()) putSettingsBack(state.terminalFd, state.originalSettings);
    if (state.displayFd >= 0 && !background) {
      writeFromHandler(terminalEmergencyGiveBackSequence);
      state.giveBackOwed.store(false);
    }
  }
  stopUntilContinued(signal);
  // Continued after the terminal went away: as a hang-up, also where SIGHUP
  // was not wanted, since no key can come any more.
  if (terminalGone()) endBySignal(SIGHUP);
  state.continuePending.store(true);
  wakeMainFlow();
  errno = savedErrno;
}

extern "C" void onWakeSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGCONT) {
    // Stopped from outside (SIGSTOP) and continued in the background: the
    // terminal is another job's now; the main flow waits for the
    // foreground, the terminal untouched.
    if (state.live.load() && state.rawModeSet && anotherJobsTerminal()) {
      state.live.store(false);
      state.suspended.store(true);
    }
    state.continuePending.store(true);
  } else {
    state.resizePending.store(true);
  }
  wakeMainFlow();
  errno = savedErrno;
}

[[noreturn]] void onTerminate() {
  // The process ends by SIGABRT: typed-ahead keys go as at any signal end.
  giveTerminalBack(terminalEmergencyGiveBackSequence, true, true);
  if (state.savedTerminate != nullptr) state.savedTerminate();
  std::abort();
}

void onExit() { giveTerminalBack(terminalEmergencyGiveBackSequence, false, true); }

termios rawFrom(termios settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

// SIGRTMIN and SIGRTMAX are calls into the C library: asked once.
const int firstRealTimeSignal = SIGRTMIN;
const int lastRealTimeSignal = SIGRTMAX;

bool isRequestSignal(int signal) {
  if (signal >= firstRealTimeSignal && signal <= lastRealTimeSignal) return true;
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
  // Every handler still runs when the main stack is used up.
  handler.sa_flags = SA_ONSTACK;
  switch (role) {
    case Role::request: handler.sa_handler = onRequestSignal; break;
    case Role::fault:
      handler.sa_sigaction = onFaultSignal;
      handler.sa_flags |= SA_SIGINFO;
      break;
    case Role::stop:
      handler.sa_handler = onStopSignal;
      handler.sa_flags |= SA_RESTART;
      break;
    case Role::wake:
      handler.sa_handler = onWakeSignal;
      handler.sa_flags |= SA_RESTART;
      break;
    case Role::writeFailure:
      handler.sa_sigaction = onWriteFailureSignal;
      handler.sa_flags |= SA_SIGINFO | SA_RESTART;
      break;
    case Role::untouched: return;
  }
  // A handler left in place at an earlier end of a session still holds the
  // action from before that session.
  ::sigaction(signal, &handler, state.roles[signal] == Role::untouched ? &state.saved[signal] : nullptr);
  state.roles[signal] = role;
}

// As install, but a signal that was ignored at start stays ignored (nohup).
// One call in the usual case: the earlier action comes back with the new one.
// Only for signals blocked while the handlers are installed.
void installUnlessIgnored(int signal, Role role) {
  install(signal, role);
  if (!wasIgnored(state.saved[signal])) return;
  ::sigaction(signal, &state.saved[signal], nullptr);
  state.roles[signal] = Role::untouched;
}

void installHandlers() {
  useSignalStack();
  for (int signal = 1; signal < _NSIG; ++signal)
    if (isRequestSignal(signal)) installUnlessIgnored(signal, Role::request);
  // A fault still runs the ending-signal action, with or without a terminal.
  for (const int signal : faultSignals) install(signal, Role::fault);
  // Not blocked meanwhile either: look before taking them.
  for (const int signal : {SIGPIPE, SIGXFSZ})
    if (!wasIgnored(handlerOf(signal))) install(signal, Role::writeFailure);
  // Without a terminal the stop and wake handlers would do what the default
  // actions do: stop (the ending signals are not blocked outside a begin or
  // restore, so one sent while stopped ends the run on the continue all the
  // same), and nothing at a continue or a resize, as no key wait polls a
  // wake pipe. The terminate handler only gives the terminal back.
  if (!state.withTerminal) return;
  // The stop signals are not blocked meanwhile: look before taking them.
  for (const int signal : stopSignals)
    if (!wasIgnored(handlerOf(signal))) install(signal, Role::stop);
  for (const int signal : wakeSignals) install(signal, Role::wake);
  state.savedTerminate = std::set_terminate(onTerminate);
  if (!state.atExitRegistered) state.atExitRegistered = std::atexit(onExit) == 0;
}

void putBack(int signal) {
  if (state.roles[signal] == Role::untouched) return;
  ::sigaction(signal, &state.saved[signal], nullptr);
  state.roles[signal] = Role::untouched;
}

void uninstallHandlers() {
  for (int signal = 1; signal < _NSIG; ++signal) putBack(signal);
  if (state.withTerminal) std::set_terminate(state.savedTerminate);
  leaveSignalStack();
}

// At the end of the process only the dispositions whose handler would still
// act differently from the default are put back: SIGPIPE and SIGXFSZ, which
// kill a process writing its last words to a closed output, and the stop
// signals, whose handler could, once continued, end the process as a hang-up
// instead of letting it exit with its status. The others stay, together with
// the alternate stack they run on (static, so it outlives every handler), and
// a signal that reaches one of them afterwards, while the platform is
// destroyed or exit() runs, is harmless:
// - the give-back has run (`live` is false), so the terminal is not touched
//   again; each handler's give-back is one atomic exchange that finds it done;
// - the ending-signal action is async-signal-safe and finds its work done:
//   the run's output has gone out in full, so the gathered standard output
//   has nothing left to write, and the print job was closed before the run
//   ended (whatever the action does for the printer must likewise do nothing
//   for a closed job). Each owner clears its action before it is destroyed,
//   and the handlers' own state is static and trivially destructible;
// - a request signal then ends the process by its default action, a fault
//   goes on to the handler from before the session, as without the handler;
// - a resize or a continue only raises a flag nobody reads, and writes to no
//   wake pipe, as it is closed (-1) by then; SA_RESTART keeps the exit path's
//   system calls from failing with EINTR.
// Saves about 50 system calls at every end.
void uninstallHandlersForExit() {
  for (const int signal : stopSignals) putBack(signal);
  putBack(SIGPIPE);
  putBack(SIGXFSZ);
  if (state.withTerminal) std::set_terminate(state.savedTerminate);
}

void openWakePipe() {
  if (state.wakePipe[0] >= 0) return;
  if (::pipe2(state.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) state.wakePipe[0] = state.wakePipe[1] = -1;
}

void closeWakePipe() {
  for (int& fd : state.wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void emptyWakePipe() {
  char bytes[64];
  while (state.wakePipe[0] >= 0 && ::read(state.wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

// After a stop. In the background this stops the process (SIGTTOU, the
// terminal not taken) until it is continued, and the change is tried again,
// until the process is in the foreground; an ending signal meanwhile ends
// the run.
void takeTerminalAgain() {
  HandledSignalsBlocked blocked;
  while (::tcsetattr(state.terminalFd, TCSANOW, &state.rawSettings) != 0) {
    if (errno == EINTR) continue;
    if (errno != EIO) break;
    if (terminalGone()) endBySignal(SIGHUP);
    // In the background of an orphaned process group: no one can give this
    // terminal to the run any more.
    return;
  }
  noteRawSettingsTaken();
  state.suspended.store(false);
  // The run draws again now.
  state.giveBackOwed.store(state.displayFd >= 0);
  state.live.store(true);
}

}  // namespace

void endAsHangUp() noexcept {
  // No handler cuts into the end; a fault still reaches its handler.
  sigset_t blocked;
  sigfillset(&blocked);
  for (const int signal : faultSignals) sigdelset(&blocked, signal);
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
  endBySignal(SIGHUP);
}

TerminalSession::TerminalSession(int terminalFd, int displayFd) : terminalFd_(terminalFd), displayFd_(displayFd) {}

TerminalSession::~TerminalSession() { restore(); }

bool TerminalSession::rawModeOn() const { return installed_ && state.rawModeSet; }

bool TerminalSession::ownsTerminal() const {
  return installed_ && state.rawModeSet && state.live.load() && !anotherJobsTerminal();
}

bool TerminalSession::lostTheTerminalForGood() const {
  if (!installed_ || !state.hasTerminal || !state.live.load() || !anotherJobsTerminal()) return false;
  // A parent in another group of the session (a shell) keeps the group from
  // being orphaned; a parent in the run's own group leaves it to the group's
  // other members, which the run does not know.
  const pid_t parent = ::getppid();
  const pid_t parentsGroup = ::getpgid(parent);
  if (parentsGroup == ::getpgrp() || (parentsGroup >= 0 && ::getsid(parent) == ::getsid(0))) return false;
  termios now{};
  if (::tcgetattr(state.terminalFd, &now) != 0) return false;
  int changed;
  while ((changed = ::tcsetattr(state.terminalFd, TCSANOW, &now)) != 0 && errno == EINTR) {
  }
  return changed != 0 && errno == EIO;
}

int TerminalSession::wakeFd() const { return installed_ ? state.wakePipe[0] : -1; }

int TerminalSession::begin() {
  if (installed_) return state.rawModeSet ? 0 : ENOTTY;
  if (state.installed) return EBUSY;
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
  state.rawModeSet = false;
  state.rawSettingsTaken = false;
  state.suspended.store(false);
  state.resizePending.store(false);
  state.continuePending.store(false);
  state.terminalFd = terminalFd_;
  state.displayFd = displayFd_;
  state.hasTerminal = result == 0;
  state.withTerminal = state.hasTerminal || displayFd_ >= 0;
  state.terminalWasControlling = result == 0 && ::tcgetpgrp(terminalFd_) >= 0;
  state.originalSettings = original;
  state.rawSettings = rawFrom(original);
  if (state.withTerminal) openWakePipe();
  closeGiveBackCopy();
  state.giveBackFd = openNonBlockingCopy(displayFd_);
  installHandlers();
  state.installed = true;
  installed_ = true;

  if (result == 0) {
    // Started in the background, this stops the process (SIGTTOU) until it
    // is brought to the foreground. The terminal is not the run's until
    // then: an ending signal meanwhile leaves it untouched.
    while (::tcsetattr(terminalFd_, TCSANOW, &state.rawSettings) != 0) {
      if (errno == EINTR) continue;
      result = errno;
      break;
    }
    // Raw mode may be partly applied even when tcsetattr failed.
    state.rawModeSet = true;
    if (result == 0) noteRawSettingsTaken();
  }
  // The platform draws on a display whose terminal it took, or that has no
  // settings to take; on one it could not take it draws nothing.
  state.giveBackOwed.store(displayFd_ >= 0 && (result == 0 || result == ENOTTY));
  state.live.store(true);
  return result;
}

bool TerminalSession::takeEvents() {
  onlyResized_ = false;
  if (!installed_) return false;
  emptyWakePipe();
  const bool resized = state.resizePending.exchange(false);
  const bool continued = state.continuePending.exchange(false);
  // Stopped by SIGSTOP, which no handler sees, the shell has put its own
  // modes back meanwhile: after every continue the run's are taken again,
  // as after a stop of its own.
  if (continued && (state.suspended.load() || (state.live.load() && state.rawModeSet))) takeTerminalAgain();
  onlyResized_ = resized && !continued;
  if (state.suspended.load()) return false;
  return resized || continued;
}

void TerminalSession::restore(bool writeGiveBack) {
  if (!installed_) return;
  {
    HandledSignalsBlocked blocked;
    giveTerminalBack(writeGiveBack ? terminalGiveBackSequence : std::string_view{}, false, false);
    uninstallHandlers();
    closeWakePipe();
    closeGiveBackCopy();
  }
  ended();
}

void TerminalSession::restoreForExit(bool writeGiveBack) {
  if (!installed_) return;
  {
    // With nothing to give back and no wake pipe, no handler can cut into
    // anything here.
    std::optional<HandledSignalsBlocked> blocked;
    if (state.withTerminal) blocked.emplace();
    giveTerminalBack(writeGiveBack ? terminalGiveBackSequence : std::string_view{}, false, false);
    uninstallHandlersForExit();
    closeWakePipe();
    // The handlers left in place give nothing back any more (`live` is off).
    closeGiveBackCopy();
  }
  ended();
}

void TerminalSession::ended() {
  state.rawModeSet = false;
  state.suspended.store(false);
  state.installed = false;
  installed_ = false;
}

}  // namespace tavir::platform
