#pragma once

#include <exception>

#include "console/run_time_error.h"

namespace tavir::console {

// How a part of the console ends the run without knowing what lies above
// it: the console fills the record in when it is made, and the parts call
// through it.
struct RunEnding {
  void* console = nullptr;
  // A fatal run-time error at the site of the service that is running.
  void (*fatalError)(void* console, ErrorNumber error) = nullptr;
  // A device failure of standard output: the end of the run with error 57,
  // or, once the run is ending already, an exit status of 255.
  void (*standardOutputFailed)(void* console) = nullptr;

  // The console's function ends the run and never comes back; should it,
  // the process stops here rather than going on past a failure.
  [[noreturn]] void fail(ErrorNumber error) const {
    fatalError(console, error);
    std::terminate();
  }
  void outputFailed() const { standardOutputFailed(console); }
};

}  // namespace tavir::console
