/*
 * Hands out input one byte at a time from chunked reads, and gathers output until the buffer is
 * full or a flush is asked for. Writing and the ending-signal action share that buffer and two
 * atomic indexes. A signal can interrupt a write or flush between any two steps, so the order of
 * the stores matters.
 */
#include "platform/linux/linux_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/linux/fd_io.h"

namespace tavir::platform {

LinuxStreams::LinuxStreams(int inputFd, int outputFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputIsConsole_(::isatty(inputFd) == 1),
      outputIsConsole_(::isatty(outputFd) == 1) {
  useGatheringArea(gathered_.data(), gathered_.size());
  // Registered last, once the descriptors and indexes are set, since a signal may run the action
  // from here on.
  processSignals().setAction(ProcessSignals::Owner::standardStreams, this);
}

LinuxStreams::~LinuxStreams() { processSignals().clearAction(ProcessSignals::Owner::standardStreams, this); }

std::optional<std::uint8_t> LinuxStreams::readByte() {
  while (bufferStart_ == bufferEnd_) {
    // The end is remembered, so later calls return nothing without reading again.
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
      ended_ = true;
    }
  }
  return static_cast<std::uint8_t>(buffer_[bufferStart_++]);
}

StreamWriteResult LinuxStreams::writeBytes(std::string_view bytes) {
  const std::size_t length = gatheredLength_.load(std::memory_order_relaxed);
  // With 16000 of 16384 bytes gathered, 384 more still fit, while 385 cause a flush first.
  if (length + bytes.size() <= gathered_.size()) {
    gather(length, bytes);
    return {};
  }
  const StreamWriteResult result = flushOutput();
  // The new bytes are taken even when the flush failed; its error is reported ahead of one from
  // the direct write.
  if (bytes.size() > gathered_.size()) {
    const StreamWriteResult direct{writeAll(outputFd_, bytes)};
    return result.ok() ? direct : result;
  }
  gather(0, bytes);
  return result;
}

void LinuxStreams::gather(std::size_t length, std::string_view bytes) {
  std::memcpy(gathered_.data() + length, bytes.data(), bytes.size());
  gatheredLength_.store(length + bytes.size(), std::memory_order_release);
}

StreamWriteResult LinuxStreams::flushOutput() {
  const std::size_t length = gatheredLength_.load(std::memory_order_relaxed);
  std::size_t written = written_.load(std::memory_order_relaxed);
  int error = 0;
  // Step by step, so that a signal handler never writes a byte again.
  while (written < length) {
    const WriteStep step = writeSome(outputFd_, std::string_view(gathered_.data() + written, length - written));
    if (step.error != 0) {
      // The resets below drop the unwritten rest, so the returned error is the only sign of it.
      error = step.error;
      break;
    }
    written += step.taken;
    written_.store(written, std::memory_order_release);
  }
  // Emptied: the length goes first, so a handler in between sees nothing left.
  gatheredLength_.store(0, std::memory_order_release);
  written_.store(0, std::memory_order_release);
  return {error};
}

void LinuxStreams::atEndingSignal() noexcept {
  const std::size_t written = written_.load(std::memory_order_acquire);
  const std::size_t length = gatheredLength_.load(std::memory_order_acquire);
  // Also covers a signal between a flush's two resets: length 0 against written 100 sends nothing.
  if (length <= written) return;
  // The interrupted code may be about to test errno.
  const int savedErrno = errno;
  if (writeAll(outputFd_, std::string_view(gathered_.data() + written, length - written)) == 0)
    written_.store(length, std::memory_order_release);
  errno = savedErrno;
}

}  // namespace tavir::platform
