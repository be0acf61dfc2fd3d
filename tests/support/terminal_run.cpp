/*
 * Runs the program in tmux from a shell line that writes the settings before, the pid, the exit
 * status and the settings after, in that order. The last file having content therefore means that
 * the others are complete.
 */
#include "support/terminal_run.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/program_runner.h"

namespace tavir::testing {

// The inner sh writes its own pid, which the program keeps through exec.
TerminalRun::TerminalRun(int height, const std::string& firstCommand)
    : status_(testFile(".status")),
      before_(testFile(".before")),
      after_(testFile(".after")),
      pid_(testFile(".pid")),
      session_(firstCommand + "; stty -g >" + before_ + "; sh -c 'echo $$ >" + pid_ + "; exec " + TAVIR_BINARY +
                   "'; echo $? >" + status_ + "; stty -g >" + after_,
               80, height) {}

TerminalRun::~TerminalRun() {
  for (const std::string* file : {&status_, &before_, &after_, &pid_}) std::remove(file->c_str());
}

// The leading "0" makes a missing file read as 0.
pid_t TerminalRun::pid() { return static_cast<pid_t>(std::stol("0" + readFile(pid_))); }

std::string TerminalRun::status() {
  for (int i = 0; i < 250 && readFile(after_).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return readFile(status_);
}

// Two missing snapshots don't count as equal.
bool TerminalRun::settingsUnchanged() { return !readFile(before_).empty() && readFile(before_) == readFile(after_); }

}  // namespace tavir::testing
