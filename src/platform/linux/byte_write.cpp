/*
 * Tries to write one byte to a descriptor that may refuse it for a while. Success and real errors
 * return at once; a refusal leads to a wait and another try. The wait joins poll to a growing
 * sleep, so a device that looks writable but takes nothing cannot make the loop spin.
 */
#include "platform/linux/byte_write.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace tavir::platform {
namespace {

ssize_t systemWrite(int fd, const void* data, std::size_t size, void*) { return ::write(fd, data, size); }

}  // namespace

ByteWrite writeByteWithin(int fd, std::uint8_t byte, std::chrono::milliseconds deadline, WriteCall call,
                          void* context) {
  using Clock = std::chrono::steady_clock;
  if (!call) call = systemWrite;
  const char data = static_cast<char>(byte);
  const Clock::time_point end = Clock::now() + deadline;
  std::chrono::milliseconds pause = shortestRetryPause;
  for (;;) {
    const ssize_t written = call(fd, &data, 1, context);
    if (written == 1) return {};
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return {ByteWrite::Kind::failed, errno};

    // Nothing taken. The last try is the one at the deadline.
    const Clock::time_point now = Clock::now();
    // Checked after a try, so even a deadline of zero gets one write.
    if (now >= end) return {ByteWrite::Kind::timedOut, 0};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
    pollfd room{fd, POLLOUT, 0};
    // Its answer only shortens the wait; the write itself decides.
    (void)::poll(&room, 1, static_cast<int>(left.count()));
    const Clock::duration stillLeft = end - Clock::now();
    if (stillLeft > Clock::duration::zero()) std::this_thread::sleep_for(std::min<Clock::duration>(stillLeft, pause));
    // Successive pauses are 10, 20, 40 and then 50 ms.
    pause = std::min(pause * 2, longestRetryPause);
  }
}

}  // namespace tavir::platform
