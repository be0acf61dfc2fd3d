/*
 * Serves input one byte at a time from a buffer that read(2) refills once it is used up, while
 * output goes straight to writeAll.
 */
#include "platform/linux_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.h"

namespace tavir::platform {

LinuxStreams::LinuxStreams(int inputFd, int outputFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputIsConsole_(::isatty(inputFd) == 1),
      outputIsConsole_(::isatty(outputFd) == 1) {}

std::optional<std::uint8_t> LinuxStreams::readByte() {
  while (bufferStart_ == bufferEnd_) {
    if (ended_) return std::nullopt;
    const ssize_t got = ::read(inputFd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      bufferStart_ = 0;
      bufferEnd_ = static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone else left the descriptor non-blocking: wait for data.
      pollfd waitFor{inputFd_, POLLIN, 0};
      ::poll(&waitFor, 1, -1);
    } else {
      // End of file, or an error not retried above, is final: later calls return nullopt without
      // reading again.
      ended_ = true;
    }
  }
  // Where char is signed, byte 0xE9 is held as -23; the cast returns 233.
  return static_cast<std::uint8_t>(buffer_[bufferStart_++]);
}

StreamWriteResult LinuxStreams::writeBytes(std::string_view bytes) { return {writeAll(outputFd_, bytes)}; }

}  // namespace tavir::platform
