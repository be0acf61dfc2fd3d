#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/program.h"
#include "platform/device_failure.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/process_signals.h"
#include "platform/linux/standard_descriptors.h"
#include "platform/linux/standard_error.h"
#include "platform/system_control.h"

namespace {

// The usual status for a usage error.
constexpr int usageErrorStatus = 2;

// Every end of the run comes here once its closing sequence has run, and the
// process ends here, without unwinding: the terminal is given back, the
// failing devices are named on standard error, then the status.
class ProgramEnd final : public tavir::platform::ProcessEnd {
 public:
  explicit ProgramEnd(tavir::platform::LinuxPlatform& platform) : platform_(platform) {}

  [[noreturn]] void endProcess(const tavir::platform::RunOutcome& outcome) override {
    platform_.closeForExit();
    if (outcome.standardOutputError != 0)
      tavir::platform::writeErrorLine(
          tavir::platform::DeviceFailure{"standard output", std::strerror(outcome.standardOutputError)}.line());
    int status = outcome.exitStatus;
    // A failing printer either ended the run already or, for a spooler job,
    // failed only at close: either way the run did not end well.
    if (const auto& failure = platform_.printer().failure()) {
      tavir::platform::writeErrorLine(failure->line());
      status = tavir::platform::failedRunStatus;
    }
    std::exit(status);
  }

 private:
  tavir::platform::LinuxPlatform& platform_;
};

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
  // exit() leaves main's frame alone: the end outlives every run.
  ProgramEnd end(*platform);
  tavir::platform::processSignals().setProcessEnd(&end);
  tavir::app::runProgram(platform->devices());
  // runProgram does not return on the real system.
  return EXIT_FAILURE;
}
