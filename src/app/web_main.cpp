// The program's entry in a web page (and under node for redirected runs):
// one run on the web platform, then the status goes to the host.
#include <memory>

#include "app/program.h"
#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"

int main() {
  // On the heap, as on Linux: the wasm stack is small.
  auto platform = std::make_unique<tavir::platform::WebPlatform>();
  const int status = tavir::app::runProgram(platform->devices()).exitStatus;
  platform->close();
  tavir_host_run_ended(status);
  return status;
}
