#pragma once

#include <chrono>
#include <cstdlib>

namespace tavir::platform {

// The exit status of a run that did not end well: a fatal error, a device
// that failed, a start refused.
inline constexpr int failedRunStatus = 255;

// How a run ended: its exit status, and the errno of the standard output
// failure that ended it or met its last write (0 when there was none).
struct RunOutcome {
  int exitStatus = 0;
  int standardOutputError = 0;
};

// Thrown by an in-memory system's endRun; only the program entry catches it.
struct RunEnded {
  RunOutcome outcome;
};

// Process-wide controls that the run's start and end need.
class SystemControl {
 public:
  virtual ~SystemControl() = default;
  // The break signal (Ctrl-C as a signal) no longer interrupts the run.
  virtual void makeBreakInert() = 0;
  // Gives the break signal back as it stood before makeBreakInert.
  virtual void restoreBreak() = 0;
  // A fixed short pause.
  virtual void pause(std::chrono::milliseconds length) = 0;
  // Ends the run once its closing sequence is done: leaveRun, then the
  // process exits with the status should leaveRun have come back.
  [[noreturn]] void endRun(const RunOutcome& outcome) {
    leaveRun(outcome);
    std::exit(outcome.exitStatus);
  }

 protected:
  // The real system goes to the process end, which ends the process without
  // unwinding; an in-memory system unwinds to the program entry instead.
  virtual void leaveRun(const RunOutcome& outcome) = 0;
};

}  // namespace tavir::platform
