#pragma once

#include <signal.h>

#include <exception>

#include "platform/system_control.h"

namespace tavir::platform {

// The terminal's side of one run: raw mode, and the handlers that give the
// terminal back however the process ends. Raw mode: no echo, no canonical
// mode, no signals from keys (Ctrl-C and Ctrl-\ arrive as bytes), no flow
// control, CR not turned into LF, no output processing, reads return after
// one byte. The original settings are saved once and put back at every end:
// restore(), the destructor, SIGTERM and SIGHUP, a fatal signal from a bug
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), std::terminate, and exit()
// while the session is still active. SIGPIPE is ignored for the run, so a
// closed output gives EPIPE instead of killing the process mid-drawing.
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
  // display and gives back the signal dispositions and terminate handler.
  // Safe to call more than once, and without begin().
  void restore();

  bool active() const { return installed_; }
  bool rawModeOn() const;

 private:
  int terminalFd_;
  int displayFd_;
  bool installed_ = false;
};

// Break and pause for a run on Linux. The break signal is SIGINT, and SIGQUIT
// with it (Ctrl-\ is the other break key of a terminal).
class LinuxSystemControl final : public SystemControl {
 public:
  ~LinuxSystemControl() override;
  void makeBreakInert() override;
  void restoreBreak() override;
  void pause(std::chrono::milliseconds length) override;

 private:
  bool inert_ = false;
  struct sigaction savedInterrupt_ {};
  struct sigaction savedQuit_ {};
};

}  // namespace tavir::platform
