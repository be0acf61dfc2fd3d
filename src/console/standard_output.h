#pragma once

#include <string_view>

#include "console/run_ending.h"
#include "platform/display.h"
#include "platform/standard_streams.h"

namespace tavir::console {

// What a flush writes out.
enum class Flush {
  // What was gathered for standard output.
  standardOutput,
  // That, then the display's burst: the end of a burst.
  all,
  // As all, but standard output goes on gathering while the next byte of
  // redirected standard input is already read ahead, since the read cannot
  // wait then.
  beforeReadingInput,
};

// Standard output as the console writes it: gathered by the streams, out at
// a flush (before a key or a reply is read, at the end of the run) and when
// the bound is passed. A device failure met on the way goes to the run's
// ending; any other failed write is ignored.
class StandardOutput {
 public:
  StandardOutput(platform::StandardStreams& streams, platform::Display& display, const RunEnding& ending)
      : streams_(streams), display_(display), ending_(ending) {}

  void write(std::string_view bytes) {
    if (!streams_.gatherFitting(bytes)) noteWrite(streams_.writeBytes(bytes));
  }
  void flush(Flush what);

  // The errno of the first device failure met; 0 when there was none.
  int error() const { return error_; }

 private:
  void noteWrite(platform::StreamWriteResult result);

  platform::StandardStreams& streams_;
  platform::Display& display_;
  const RunEnding& ending_;
  int error_ = 0;
};

}  // namespace tavir::console
