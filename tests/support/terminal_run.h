#pragma once

#include <sys/types.h>

#include <string>

#include "support/tmux_session.h"

namespace tavir::testing {

// The built program in tmux (80 columns) between two snapshots of the
// terminal settings, after `firstCommand` in the same shell; its pid and
// its status go to files, removed with the run.
class TerminalRun {
 public:
  explicit TerminalRun(int height = 25, const std::string& firstCommand = ":");
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  TmuxSession& session() { return session_; }
  // The program's pid; 0 before it has started.
  pid_t pid();
  // The status once the shell has written it and the settings after it, or
  // "" after five seconds.
  std::string status();
  bool settingsUnchanged();

 private:
  std::string status_;
  std::string before_;
  std::string after_;
  std::string pid_;
  TmuxSession session_;
};

}  // namespace tavir::testing
