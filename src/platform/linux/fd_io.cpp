/*
 * Writes bytes to a descriptor until all are taken or an error stops it: writeAll() loops over
 * writeSome(), which waits for room without limit, while writeAllWithin() has its own loop so that
 * each poll gets only the time left to one deadline.
 */
#include "platform/linux/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>

namespace tavir::platform {

WriteStep writeSome(int fd, std::string_view bytes) {
  for (;;) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) return {static_cast<std::size_t>(written), 0};
    // Reported as an error, since a caller looping on zero progress would never end.
    if (written == 0) return {0, EIO};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd waitFor{fd, POLLOUT, 0};
      if (::poll(&waitFor, 1, -1) < 0 && errno != EINTR) return {0, errno};
      continue;
    }
    return {0, errno};
  }
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const WriteStep step = writeSome(fd, bytes);
    if (step.error != 0) return step.error;
    bytes.remove_prefix(step.taken);
  }
  return 0;
}

namespace {

// The monotonic clock doesn't jump when the system time is set, so deadlines hold.
long long monotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int writeAllWithin(int fd, std::string_view bytes, int timeoutMilliseconds) {
  const long long deadline = monotonicMilliseconds() + timeoutMilliseconds;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // Looked at only when there is no room, so even a timeout of 0 writes what fits at once.
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0) return ETIMEDOUT;
    pollfd waitFor{fd, POLLOUT, 0};
    if (::poll(&waitFor, 1, static_cast<int>(left)) < 0 && errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace tavir::platform
