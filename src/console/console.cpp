/*
 * Builds one run's console from its parts and routes their failures back to it. Each callback
 * recovers the Console from an untyped pointer and reports the error at the current statement's
 * site. Attaching then selects the key source and echo target.
 */
#include "console/console.h"

#include "console/termination.h"

namespace tavir::console {
namespace {

// The cast is unchecked, so the pointer must be the one the constructor stored in ending_.
Console& consoleOf(void* console) { return *static_cast<Console*>(console); }

void endWithFatalError(void* console, ErrorNumber error) {
  Console& run = consoleOf(console);
  reportFatalError(run, error, run.statement.site);
}

void noteStandardOutputFailure(void* console) {
  Console& run = consoleOf(console);
  if (run.termination.running) reportFatalError(run, ErrorNumber::deviceIoError, run.statement.site);
  run.termination.exitStatus = platform::failedRunStatus;
}

}  // namespace

// Members initialize in declaration order; the callbacks read statement and termination, so
// neither may run before construction finishes.
Console::Console(platform::Platform& devices)
    : ending_{this, endWithFatalError, noteStandardOutputFailure},
      platform(devices),
      standardOutput_(devices.streams, devices.display, ending_),
      screen(devices.display, standardOutput_),
      printer(devices.printer, ending_),
      statement(screen, printer, ending_),
      keyboardKeys_(keys, devices.keyboard, standardOutput_),
      redirectedInputKeys_(devices.streams, standardOutput_),
      keySource_(keyboardKeys_, redirectedInputKeys_) {}

void Console::attach(ConsoleAttachment streams) {
  attachment = streams;
  keySource_.takeFromRedirectedInput(!streams.inputIsConsole);
  if (streams.outputIsConsole) {
    screen.start(Echo::screen);
  } else {
    // With output redirected, console input selects both echoes; redirected input leaves standard
    // output alone.
    screen.start(streams.inputIsConsole ? Echo::both : Echo::standardOutput);
  }
}

}  // namespace tavir::console
