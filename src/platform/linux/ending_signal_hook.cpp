/*
 * Keeps one atomic function pointer per owner, so that a signal handler can load and call what
 * ordinary code has set.
 */
#include "platform/linux/ending_signal_hook.h"

#include <atomic>

namespace tavir::platform {
namespace {

// Must equal the number of EndingSignalAction enumerators, whose values index the array.
constexpr int actionCount = 2;
std::atomic<EndingSignalHook> hooksInUse[actionCount]{};

}  // namespace

void setEndingSignalHook(EndingSignalAction owner, EndingSignalHook hook) noexcept {
  hooksInUse[static_cast<int>(owner)].store(hook);
}

void setEndingSignalHook(EndingSignalHook hook) noexcept { setEndingSignalHook(EndingSignalAction::standardStreams, hook); }

void runEndingSignalHook() noexcept {
  for (std::atomic<EndingSignalHook>& slot : hooksInUse)
    if (const EndingSignalHook hook = slot.load()) hook();
}

}  // namespace tavir::platform
