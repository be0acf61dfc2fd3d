#include "app/program.h"

#include "chart/dialogue.h"
#include "console/console.h"
#include "console/termination.h"

namespace tavir::app {

int runProgram(platform::Platform& devices) {
  console::Console con(devices);
  try {
    console::startProgram(con);
    chart::runDialogue(con);
    console::endProgram(con);
  } catch (const console::RunEnded& end) {
    // Every end of the run comes here, after its closing sequence.
    return end.exitStatus;
  }
}

}  // namespace tavir::app
