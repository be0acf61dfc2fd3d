#include "console/console.h"

#include <cerrno>

#include "console/termination.h"

namespace tavir::console {
namespace {

// A failed write to standard output is ignored unless the system reports
// a device fault behind it: then data would be lost silently.
bool isDeviceFailure(int error) {
  return error == EIO || error == ENOSPC || error == EDQUOT || error == EFBIG;
}

constexpr std::size_t burstLimit = 4096;

}  // namespace

Console::Console(platform::Platform& devices)
    : platform(devices),
      screen(*this, devices.display, devices.streams),
      printer(*this, devices.printer) {
  statement.channel = &screen;
}

void Console::writeStandardOutput(std::string_view bytes) {
  pendingOutput_.append(bytes);
  if (pendingOutput_.size() >= burstLimit) flushStandardOutput();
}

void Console::flushStandardOutput() {
  if (pendingOutput_.empty()) return;
  const platform::StreamWriteResult result = platform.streams.writeBytes(pendingOutput_);
  pendingOutput_.clear();
  if (!result.ok() && isDeviceFailure(result.error)) {
    reportFatalError(*this, ErrorNumber::deviceIoError, statement.site);
  }
}

void Console::flushOutput() {
  flushStandardOutput();
  platform.display.flush();
}

void Console::flushOutputQuietly() {
  if (!pendingOutput_.empty()) {
    platform.streams.writeBytes(pendingOutput_);
    pendingOutput_.clear();
  }
  platform.display.flush();
}

}  // namespace tavir::console
