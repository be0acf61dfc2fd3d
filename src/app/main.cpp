#include "app/program.h"
#include "platform/linux_platform.h"
#include "platform/standard_error.h"

int main() {
  tavir::platform::LinuxPlatform platform;
  if (const auto& refusal = platform.sizeRefusal()) {
    tavir::platform::writeErrorLine(*refusal);
    return 255;
  }
  const int status = tavir::app::runProgram(platform.devices());
  platform.close();
  return status;
}
