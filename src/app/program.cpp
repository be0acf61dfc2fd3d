#include "app/program.h"

#include <cstddef>
#include <memory>
#include <new>
#include <source_location>

#include "chart/dialogue.h"
#include "console/console.h"

namespace tavir::app {

namespace {

// Room kept from the start for the report of memory that ran out: the
// closing sequence draws, and may repaint, with it. Never written, so it
// holds address space and no pages.
constexpr std::size_t outOfMemoryReserve = std::size_t{1} << 20;

}  // namespace

console::RunOutcome runProgram(platform::Platform& devices) {
  std::unique_ptr<char[]> reserve(new char[outOfMemoryReserve]);
  console::Console console(devices);
  try {
    console::startProgram(console);
    chart::runDialogue(console);
  } catch (const console::RunEnded& end) {
    // An end deep in the run, its closing sequence done.
    return end.outcome;
  } catch (const std::bad_alloc&) {
    reserve.reset();
    return console::reportOutOfMemory(console, std::source_location::current());
  }
  return console::closeProgram(console);
}

}  // namespace tavir::app
