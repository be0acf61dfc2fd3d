#include "app/program.h"
#include "platform/linux_platform.h"
#include "platform/standard_error.h"

int main() {
  tavir::platform::LinuxPlatform platform;
  int status = tavir::app::runProgram(platform.devices());
  platform.close();
  // A failing printer is named once the terminal is back. Its failure either
  // ended the run already or, for a spooler job, came only at close.
  if (const auto& failure = platform.printer().failure()) {
    tavir::platform::writeErrorLine(failure->line());
    status = 255;
  }
  return status;
}
