#include "app/program.h"
#include "platform/linux_platform.h"
#include "platform/standard_error.h"

namespace {

// The usual status for a usage error.
constexpr int usageErrorStatus = 2;

}  // namespace

int main(int argc, char**) {
  // No options and no arguments: refuse any before the terminal is touched.
  if (argc > 1) {
    tavir::platform::writeErrorLine("takes no arguments (see tavir(1))");
    return usageErrorStatus;
  }
  tavir::platform::LinuxPlatform platform;
  if (const auto& refusal = platform.sizeRefusal()) {
    tavir::platform::writeErrorLine(*refusal);
    return 255;
  }
  const int status = tavir::app::runProgram(platform.devices());
  platform.close();
  return status;
}
