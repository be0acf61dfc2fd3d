#include "app/program.h"

#include <cstddef>
#include <new>
#include <source_location>

#include "chart/dialogue.h"
#include "console/console.h"

namespace tavir::app {

namespace {

// Room kept from the start for the report of memory that ran out: the
// closing sequence draws, and may repaint, with it. Never written, so it
// holds address space and no pages (but the allocator's own word).
constexpr std::size_t outOfMemoryReserve = std::size_t{1} << 20;

// Taken by a call of the allocation function itself, which the compiler must
// keep: a new-expression whose memory is never used may be left out of the
// program, and was, so that there was no reserve at all.
class Reserve {
 public:
  Reserve() : memory_(::operator new(outOfMemoryReserve)) {}
  ~Reserve() { release(); }
  Reserve(const Reserve&) = delete;
  Reserve& operator=(const Reserve&) = delete;

  void release() {
    ::operator delete(memory_);
    memory_ = nullptr;
  }

 private:
  void* memory_;
};

}  // namespace

console::RunOutcome runProgram(platform::Platform& devices) {
  Reserve reserve;
  console::Console console(devices);
  try {
    console::startProgram(console);
    chart::runDialogue(console);
  } catch (const console::RunEnded& end) {
    // An end deep in the run, its closing sequence done.
    return end.outcome;
  } catch (const std::bad_alloc&) {
    reserve.release();
    return console::reportOutOfMemory(console, std::source_location::current());
  }
  return console::closeProgram(console);
}

}  // namespace tavir::app
