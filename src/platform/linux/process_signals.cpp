/*
 * Holds one action per owner in atomic slots, set and cleared by ordinary code and run by signal
 * handlers.
 */
#include "platform/linux/process_signals.h"

namespace tavir::platform {
namespace {

static_assert(std::atomic<EndingSignalAction*>::is_always_lock_free, "a signal handler reads the slots");

// Constant-initialised, so that a handler never meets it half built.
constinit ProcessSignals theProcessSignals;

}  // namespace

ProcessSignals& processSignals() noexcept { return theProcessSignals; }

void ProcessSignals::setAction(Owner owner, EndingSignalAction* action) noexcept {
  actions_[static_cast<int>(owner)].store(action);
}

void ProcessSignals::clearAction(Owner owner, const EndingSignalAction* action) noexcept {
  EndingSignalAction* expected = const_cast<EndingSignalAction*>(action);
  // If B has replaced A, clearing A fails the comparison and leaves B set.
  actions_[static_cast<int>(owner)].compare_exchange_strong(expected, nullptr);
}

void ProcessSignals::runEndingActions() noexcept {
  // One load per slot: a slot cleared after the test cannot make this a null call.
  for (std::atomic<EndingSignalAction*>& slot : actions_)
    if (EndingSignalAction* const action = slot.load()) action->atEndingSignal();
}

}  // namespace tavir::platform
