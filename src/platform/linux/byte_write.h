#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>

namespace tavir::platform {

// The outcome of handing one byte to a non-blocking descriptor.
struct ByteWrite {
  enum class Kind { written, failed, timedOut };
  Kind kind = Kind::written;
  int error = 0;  // errno, for `failed`
};

// The write(2) call, replaceable so tests can stand in a device that keeps
// answering EAGAIN.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size, void* context);

// Pauses after a try that took nothing. Devices such as the Linux lp driver
// have no poll method and always look writable, so poll alone would spin.
inline constexpr std::chrono::milliseconds shortestRetryPause{10};
inline constexpr std::chrono::milliseconds longestRetryPause{50};

// One write of one byte, tried again while the descriptor takes nothing
// (EAGAIN, or a write of zero bytes) until `deadline` has passed since the
// first try. Between tries it waits for poll(2) to report room, and sleeps
// between 10 and 50 ms either way.
ByteWrite writeByteWithin(int fd, std::uint8_t byte, std::chrono::milliseconds deadline, WriteCall call = nullptr,
                          void* context = nullptr);

}  // namespace tavir::platform
