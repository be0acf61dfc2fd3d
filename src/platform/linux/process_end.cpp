/*
 * Runs a replaceable process-wide hook with the run's outcome, then exits with its status.
 */
#include <atomic>
#include <cstdlib>

#include "platform/system_control.h"

namespace tavir::platform {
namespace {

std::atomic<ProcessEnd> processEnd{nullptr};

}  // namespace

void setProcessEnd(ProcessEnd end) noexcept { processEnd.store(end); }

void SystemControl::endRun(const RunOutcome& outcome) {
  leaveRun(outcome);
  std::exit(outcome.exitStatus);
}

void SystemControl::leaveRun(const RunOutcome& outcome) {
  // One load, so the pointer tested is the one called.
  if (const ProcessEnd end = processEnd.load()) end(outcome);
}

}  // namespace tavir::platform
