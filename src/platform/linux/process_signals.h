#pragma once

#include <atomic>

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

// The one owner of the ending-signal actions. Process-wide, as signal
// handlers are; every slot is a lock-free atomic, so a handler may read it
// at any moment. An owner clears its slot before it goes, so a handler never
// meets an action half destroyed.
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

 private:
  static constexpr int ownerCount = 2;
  std::atomic<EndingSignalAction*> actions_[ownerCount]{};
};

// The process's one ProcessSignals.
ProcessSignals& processSignals() noexcept;

}  // namespace tavir::platform
