#include "app/program.h"

#include "chart/dialogue.h"
#include "console/console.h"

namespace tavir::app {

console::RunOutcome runProgram(platform::Platform& devices) {
  console::Console console(devices);
  try {
    console::startProgram(console);
    chart::runDialogue(console);
  } catch (const console::RunEnded& end) {
    // An end deep in the run, its closing sequence done.
    return end.outcome;
  }
  return console::closeProgram(console);
}

}  // namespace tavir::app
