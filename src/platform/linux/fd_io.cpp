/*
 * Turns write(2) into steps that either make progress or give an errno, and repeats them until a
 * whole buffer is out.
 */
#include "platform/linux/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tavir::platform {

WriteStep writeSome(int fd, std::string_view bytes) {
  for (;;) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) return {static_cast<std::size_t>(written), 0};
    if (written == 0) return {0, EIO};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd waitFor{fd, POLLOUT, 0};
      // With no time limit; after a signal the write is simply tried again.
      if (::poll(&waitFor, 1, -1) < 0 && errno != EINTR) return {0, errno};
      continue;
    }
    return {0, errno};
  }
}

// Empty `bytes` return 0 without any write.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const WriteStep step = writeSome(fd, bytes);
    if (step.error != 0) return step.error;
    bytes.remove_prefix(step.taken);
  }
  return 0;
}

}  // namespace tavir::platform
