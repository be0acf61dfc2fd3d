#pragma once

#include <optional>

#include "console/key.h"
#include "console/standard_output.h"
#include "platform/standard_streams.h"

namespace tavir::console {

// Redirected standard input as the run's keys: every byte is a key with
// that code, read when a reader takes it.
class RedirectedInputKeys {
 public:
  RedirectedInputKeys(platform::StandardStreams& streams, StandardOutput& output)
      : streams_(streams), output_(output) {}

  // Nothing at the end of the input.
  std::optional<Key> takeKey();

 private:
  platform::StandardStreams& streams_;
  StandardOutput& output_;
};

}  // namespace tavir::console
