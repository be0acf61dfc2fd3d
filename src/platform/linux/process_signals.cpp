#include "platform/linux/process_signals.h"

namespace tavir::platform {
namespace {

// A signal handler reads the slots. ARM before v6 has no exclusive loads and
// stores: there GCC's word-sized atomics call libgcc's, which use the
// compare-and-swap the kernel maps into every process, restarted by the
// kernel when interrupted; lock-free, though the compiler cannot promise it.
#if defined(__arm__) && defined(__linux__) && __ARM_ARCH < 6
static_assert(sizeof(EndingSignalAction*) == 4, "a signal handler reads the slots");
#else
static_assert(std::atomic<EndingSignalAction*>::is_always_lock_free, "a signal handler reads the slots");
#endif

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
