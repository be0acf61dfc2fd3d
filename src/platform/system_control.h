#pragma once

#include <chrono>

namespace tavir::platform {

// The exit status of a run that did not end well: a fatal error, a device
// that failed, a start refused.
inline constexpr int failedRunStatus = 255;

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
};

}  // namespace tavir::platform
