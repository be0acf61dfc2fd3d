#pragma once

#include <cstddef>
#include <string_view>

#include "platform/terminal_output.h"

namespace tavir::platform {

// What one writeSome took: a count of bytes, or the errno that stopped it.
struct WriteStep {
  std::size_t taken = 0;
  int error = 0;
};

// One write(2) that takes at least one byte of non-empty `bytes`: retries
// EINTR and waits for room when the descriptor was left non-blocking by
// someone else. A write that takes nothing counts as EIO.
WriteStep writeSome(int fd, std::string_view bytes);

// Writes all of `bytes` to `fd` through writeSome, looping on short writes.
// Returns 0, or the errno of the failure that stopped it.
int writeAll(int fd, std::string_view bytes);

// As writeAll, but never waits past `timeout` in all: it writes what the
// descriptor takes until then and returns ETIMEDOUT for the rest. Only a
// non-blocking descriptor is sure to keep the deadline. Async-signal-safe.
int writeAllWithin(int fd, std::string_view bytes, int timeoutMilliseconds);

// A terminal output on a descriptor, written with writeAll.
class DescriptorOutput final : public TerminalOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  int writeAll(std::string_view bytes) override { return platform::writeAll(fd_, bytes); }

 private:
  int fd_;
};

}  // namespace tavir::platform
