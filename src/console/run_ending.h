#pragma once

#include "console/run_time_error.h"

namespace tavir::console {

// How a part of the console ends the run without knowing what lies above
// it: the console fills the record in when it is made, and the parts call
// through it. Neither function returns while the run is going.
struct RunEnding {
  void* console = nullptr;
  // A fatal run-time error at the site of the service that is running.
  void (*fatalError)(void* console, ErrorNumber error) = nullptr;
  // A device failure of standard output: the end of the run with error 57,
  // or, once the run is ending already, an exit status of 255.
  void (*standardOutputFailed)(void* console) = nullptr;

  void fail(ErrorNumber error) const { fatalError(console, error); }
  void outputFailed() const { standardOutputFailed(console); }
};

}  // namespace tavir::console
