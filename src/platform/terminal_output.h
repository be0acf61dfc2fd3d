#pragma once

#include <string_view>

namespace tavir::platform {

// Where the renderer's bursts go, each in one call.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  // Sends all of `bytes`. Returns 0, or the errno of the failure that
  // stopped it.
  virtual int writeAll(std::string_view bytes) = 0;
};

}  // namespace tavir::platform
