#pragma once

#include <signal.h>

#include <exception>

namespace tavir::platform {

// The terminal's side of one run: raw mode, and the handlers that give the
// terminal back however the process ends or stops. Raw mode: no echo, no
// canonical mode, no signals from keys (Ctrl-C and Ctrl-\ arrive as bytes,
// Ctrl-Z as code 26), no flow control, CR not turned into LF, no output
// processing, reads return after one byte.
//
// The original settings are saved once and put back at every end: restore(),
// the destructor, std::terminate, exit() while the session is active, and
// every catchable signal whose default action ends the process (the requests
// such as SIGTERM, SIGHUP, SIGUSR1, SIGALRM and the real-time signals, and the
// faults SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP). A signal
// end also discards the keys typed ahead, runs the ending-signal action, and
// then ends the process by the same signal. A signal ignored at start (nohup)
// stays ignored. SIGPIPE and SIGXFSZ raised by the process's own write (a
// closed output, a file grown too big) are ignored, so that the write fails
// instead of killing the process mid-drawing; sent by another process, they
// end the run as the requests do.
//
// A session without a terminal (no terminal settings to change and no
// display) takes only the ending signals, the faults, SIGPIPE and SIGXFSZ,
// and makes no wake pipe.
//
// Job control: SIGTSTP, SIGTTIN and SIGTTOU give the terminal back (writing
// nothing while in the background, and putting the settings back there only
// where they are still the run's; nothing at all when the terminal was not
// taken yet) and stop the process. Continued in the foreground, the main flow
// takes raw mode again through takeEvents(); continued in the background, a
// process that had taken the terminal stops again when it takes it, until
// it is in the foreground. SIGWINCH and SIGCONT only raise a flag and write a
// byte to the wake pipe, so that a key wait polling wakeFd() wakes up;
// takeEvents() then tells whether the screen must be drawn again.
//
// A stopped run can always end: an ending signal sent while it is stopped,
// or while it waits for the foreground, ends it as soon as it is continued,
// and a terminal it does not hold then keeps its settings.
//
// A run that has drawn sends the give-back bytes at its end in the
// background too (stopped from outside, or one that took the terminal a
// moment before its shell gave it to the next job), since the modes its
// drawing set would stay on for everyone after it: without waiting for room,
// past TOSTOP (neither stopped by SIGTTOU nor failed in an orphaned group).
// The keys typed ahead are then the foreground job's, and so are the
// settings, unless the terminal still has the run's own: those are put back,
// since a shell keeps what a job that ended normally left. A terminal that is
// gone once the run is continued ends it as a hang-up (endAsHangUp). In an
// orphaned process group the kernel discards the stop signals: the run then
// takes raw mode again, repaints and goes on.
//
// Every handler runs on an alternate signal stack, so that an overflow of the
// main stack still gives the terminal back.
//
// At most one session is active at a time (signal handlers are process-wide).
class TerminalSession {
 public:
  // `terminalFd` is the terminal whose settings are changed (the keyboard's);
  // `displayFd` receives the give-back bytes at an end; -1 sends none.
  TerminalSession(int terminalFd, int displayFd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Installs the handlers and, when terminalFd is a terminal, switches it to
  // raw mode. Returns 0 when raw mode is on, else the errno of the failing
  // tcgetattr/tcsetattr (ENOTTY for a file or pipe; the handlers are
  // installed all the same), or EBUSY when another session is active.
  int begin();

  // Puts the terminal settings back, writes the give-back bytes to the
  // display (unless `writeGiveBack` is false: the caller has sent them in its
  // own last burst) and gives back the signal dispositions and terminate
  // handler. Safe to call more than once, and without begin().
  void restore(bool writeGiveBack = true);
  // As restore(), for a process that exits right after: the dispositions of
  // SIGPIPE, SIGXFSZ and the stop signals are given back; the other handlers,
  // whose work is the default action from now on, and the alternate stack
  // stay in place. A later begin() still gives back, at its restore, the
  // dispositions from before the first session.
  void restoreForExit(bool writeGiveBack = true);

  bool active() const { return installed_; }
  bool rawModeOn() const;
  // Whether the terminal is the run's now: raw mode is on, has not been
  // given back for a stop, and no other job has the foreground.
  bool ownsTerminal() const;

  // Whether the run lost the terminal for good while it held it: another job
  // has the foreground and the run's process group is orphaned, so no shell
  // can bring the run back and no key can reach it (the kernel refuses its
  // reads). Seen by a change of the terminal from the background, which
  // fails in an orphaned group; asked only where the run's parent cannot
  // continue the group, since elsewhere that change would stop the run.
  bool lostTheTerminalForGood() const;

  // The read end of the wake pipe, -1 before begin(). Readable after a
  // resize or a continue; takeEvents() empties it.
  int wakeFd() const;

  // Empties the wake pipe and takes the flags the handlers raised. After a
  // continue in the foreground, raw mode is taken again. True when the
  // screen must be drawn again in full (a resize, or a continue).
  bool takeEvents();
  // Whether the events last taken were resizes alone, with no continue: the
  // terminal then holds what the run drew, moved by the resize at most.
  bool onlyResized() const { return onlyResized_; }

 private:
  void ended();

  int terminalFd_;
  int displayFd_;
  bool installed_ = false;
  bool onlyResized_ = false;
};

// Ends the process as a hang-up does, for a terminal that is gone or a
// keyboard that can give no key any more: the terminal is given back exactly
// as at every ending signal (settings, keys typed ahead, give-back bytes, the
// ending-signal action), then SIGHUP ends the process with its default
// action, also where it was ignored or no session is active.
// Async-signal-safe.
[[noreturn]] void endAsHangUp() noexcept;

}  // namespace tavir::platform
