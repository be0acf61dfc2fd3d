/*
 * Keeps one process-wide action in an atomic pointer, loaded once per run so the null test and the
 * call agree.
 */
#include "platform/ending_signal_hook.h"

#include <atomic>

namespace tavir::platform {
namespace {

std::atomic<EndingSignalHook> hookInUse{nullptr};

}  // namespace

void setEndingSignalHook(EndingSignalHook hook) noexcept { hookInUse.store(hook); }

void runEndingSignalHook() noexcept {
  if (const EndingSignalHook hook = hookInUse.load()) hook();
}

}  // namespace tavir::platform
