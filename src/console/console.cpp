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

}  // namespace

Console::Console(platform::Platform& devices)
    : platform(devices),
      screen(*this, devices.display, devices.streams),
      printer(*this, devices.printer) {
  statement.channel = &screen;
}

void Console::writeStandardOutput(std::string_view bytes) { pendingOutput_.append(bytes); }

platform::StreamWriteResult Console::writePendingOutput() {
  if (pendingOutput_.empty()) return {};
  const platform::StreamWriteResult result = platform.streams.writeBytes(pendingOutput_);
  pendingOutput_.clear();
  return result;
}

void Console::flushStandardOutput() {
  const platform::StreamWriteResult result = writePendingOutput();
  if (!result.ok() && isDeviceFailure(result.error)) {
    reportFatalError(*this, ErrorNumber::deviceIoError, statement.site);
  }
}

void Console::flushOutput() {
  flushStandardOutput();
  platform.display.flush();
}

void Console::flushOutputQuietly() {
  writePendingOutput();
  platform.display.flush();
}

}  // namespace tavir::console
