#include "app/program.h"

#include "chart/dialogue.h"
#include "console/console.h"
#include "console/termination.h"
#include "platform/system_control.h"

namespace tavir::app {

int runProgram(platform::Platform& devices) {
  console::Console console(devices);
  try {
    console::startProgram(console);
    chart::runDialogue(console);
    console::endProgram(console);
  } catch (const platform::RunEnded& end) {
    // Only a run on in-memory devices comes back here, after its closing
    // sequence; the real system leaves the process in endRun.
    return end.outcome.exitStatus;
  }
}

}  // namespace tavir::app
