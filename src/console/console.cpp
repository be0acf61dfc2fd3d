/*
 * Chooses where the run's keys come from and where its output shows, and turns failed standard
 * output writes into the run's outcome. Both writes and flushes of standard output pass their
 * result to one check. That check ignores ordinary failures but ends the run on a device fault, or
 * only sets the exit status if the run is not marked running.
 */
#include "console/console.h"

#include <cerrno>

#include "console/termination.h"

namespace tavir::console {
namespace {

// A failed write to standard output is ignored unless the system reports
// a device fault behind it: then data would be lost silently.
bool isDeviceFailure(int error) { return error == EIO || error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

Console::Console(platform::Platform& devices)
    : platform(devices),
      screen(*this, devices.display, devices.streams),
      printer(*this, devices.printer),
      keyboardKeys_(*this),
      redirectedInputKeys_(*this) {
  statement.channel = &screen;
}

void Console::attach(ConsoleAttachment streams) {
  attachment = streams;
  if (streams.inputIsConsole) {
    keySource_ = &keyboardKeys_;
  } else {
    keySource_ = &redirectedInputKeys_;
  }
  if (streams.outputIsConsole) {
    screen.start(Echo::screen);
  } else {
    // With output redirected, the screen still takes part while someone types at the console.
    screen.start(streams.inputIsConsole ? Echo::both : Echo::standardOutput);
  }
}

void Console::writeStandardOutput(std::string_view bytes) { noteWrite(platform.streams.writeBytes(bytes)); }

void Console::flush(Flush what) {
  // Skipping this flush while input is read ahead leaves the display flush below unaffected.
  if (what != Flush::beforeReadingInput || !platform.streams.inputReadAhead()) {
    noteWrite(platform.streams.flushOutput());
  }
  if (what != Flush::standardOutput) platform.display.flush();
}

void Console::noteWrite(platform::StreamWriteResult result) {
  if (result.ok() || !isDeviceFailure(result.error)) return;
  // The first errno is kept, stored before the report below ends the run.
  if (standardOutputError_ == 0) standardOutputError_ = result.error;
  if (termination.running) {
    reportFatalError(*this, ErrorNumber::deviceIoError, statement.site);
  }
  termination.exitStatus = platform::failedRunStatus;
}

}  // namespace tavir::console
