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

void Console::writeStandardOutput(std::string_view bytes) { reportDeviceFailure(platform.streams.writeBytes(bytes)); }

void Console::flushStandardOutput() { reportDeviceFailure(platform.streams.flushOutput()); }

void Console::flushOutput() {
  flushStandardOutput();
  platform.display.flush();
}

void Console::flushBeforeReadingInput() {
  if (!platform.streams.inputReadAhead()) flushStandardOutput();
  platform.display.flush();
}

void Console::writeStandardOutputWhileEnding(std::string_view bytes) {
  noteFailureWhileEnding(platform.streams.writeBytes(bytes));
}

void Console::flushOutputWhileEnding() {
  noteFailureWhileEnding(platform.streams.flushOutput());
  platform.display.flush();
}

void Console::flushStandardOutputWhileEnding() { noteFailureWhileEnding(platform.streams.flushOutput()); }

bool Console::recordDeviceFailure(platform::StreamWriteResult result) {
  if (result.ok() || !isDeviceFailure(result.error)) return false;
  if (standardOutputError_ == 0) standardOutputError_ = result.error;
  return true;
}

void Console::reportDeviceFailure(platform::StreamWriteResult result) {
  if (recordDeviceFailure(result)) reportFatalError(*this, ErrorNumber::deviceIoError, statement.site);
}

void Console::noteFailureWhileEnding(platform::StreamWriteResult result) {
  if (recordDeviceFailure(result)) termination.exitStatus = platform::failedRunStatus;
}

}  // namespace tavir::console
