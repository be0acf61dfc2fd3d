#include <cstring>
#include <memory>

#include "app/program.h"
#include "platform/device_failure.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/standard_descriptors.h"
#include "platform/linux/standard_error.h"
#include "platform/system_control.h"

namespace {

// The usual status for a usage error.
constexpr int usageErrorStatus = 2;

// Every run ends here, its closing sequence done: the terminal is given
// back, the failing devices are named on standard error, then the status.
int endProcess(tavir::platform::LinuxPlatform& platform, const tavir::console::RunOutcome& outcome) {
  platform.closeForExit();
  if (outcome.standardOutputError != 0)
    tavir::platform::writeErrorLine(
        tavir::platform::DeviceFailure{"standard output", std::strerror(outcome.standardOutputError)}.line());
  // A failing printer either ended the run already or, for a spooler job,
  // failed only at close: either way the run did not end well.
  if (const auto& failure = platform.printer().failure()) {
    tavir::platform::writeErrorLine(failure->line());
    return tavir::platform::failedRunStatus;
  }
  return outcome.exitStatus;
}

}  // namespace

int main(int argc, char**) {
  // Before anything is opened: a descriptor opened into a closed standard
  // stream's place would be read or written as that stream.
  if (const int error = tavir::platform::openClosedStandardDescriptors(); error != 0) {
    tavir::platform::writeErrorLine(tavir::platform::DeviceFailure{"/dev/null", std::strerror(error)}.line());
    return tavir::platform::failedRunStatus;
  }
  // No options and no arguments: refuse any before the terminal is touched.
  if (argc > 1) {
    tavir::platform::writeErrorLine("takes no arguments (see tavir(1))");
    return usageErrorStatus;
  }
  // On the heap, with the gathered standard output and the other buffers it
  // holds: the stack may be as small as 64 KiB, and the handlers' own stack
  // is apart from it.
  const auto platform = std::make_unique<tavir::platform::LinuxPlatform>(tavir::app::printJobTitle);
  if (const auto& refusal = platform->sizeRefusal()) {
    tavir::platform::writeErrorLine(*refusal);
    return tavir::platform::failedRunStatus;
  }
  return endProcess(*platform, tavir::app::runProgram(platform->devices()));
}
