#pragma once

#include <atomic>

#include "platform/system_control.h"

namespace tavir::platform {

// Work that every signal ending the process does for its owner, after the
// terminal has been given back and before the process dies. It must be
// async-signal-safe.
class EndingSignalAction {
 public:
  virtual void atEndingSignal() noexcept = 0;

 protected:
  ~EndingSignalAction() = default;
};

// What the process's end does with a finished run: give the devices back,
// write the device lines on standard error, exit.
class ProcessEnd {
 public:
  [[noreturn]] virtual void endProcess(const RunOutcome& outcome) = 0;

 protected:
  ~ProcessEnd() = default;
};

// The one owner of what the process's signal handlers and its end share:
// the ending-signal actions and the process end. Process-wide, as signal
// handlers are; every slot is a lock-free atomic, so a handler may read it
// at any moment.
class ProcessSignals {
 public:
  // Whose action it is: each owner sets and clears its own. They run in this
  // order: the print job's first, because it only closes or kills, and
  // writing out standard output may have to wait for room.
  enum class Owner { printJob, standardStreams };

  // Replaces the owner's action; nullptr removes it.
  void setAction(Owner owner, EndingSignalAction* action) noexcept;
  // Removes the owner's action if it is still `action`.
  void clearAction(Owner owner, const EndingSignalAction* action) noexcept;
  // Runs every action that is set. Async-signal-safe.
  void runEndingActions() noexcept;

  // The process end that the real system's endRun goes to; nullptr removes it.
  void setProcessEnd(ProcessEnd* end) noexcept { processEnd_.store(end); }
  ProcessEnd* processEnd() const noexcept { return processEnd_.load(); }

 private:
  static constexpr int ownerCount = 2;
  std::atomic<EndingSignalAction*> actions_[ownerCount]{};
  std::atomic<ProcessEnd*> processEnd_{nullptr};
};

// The process's one ProcessSignals.
ProcessSignals& processSignals() noexcept;

}  // namespace tavir::platform
