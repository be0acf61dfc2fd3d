#include "app/program.h"
#include "platform/linux_platform.h"

int main() {
  tavir::platform::LinuxPlatform platform;
  const int status = tavir::app::runProgram(platform.devices());
  platform.close();
  return status;
}
