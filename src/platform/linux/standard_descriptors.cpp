#include "platform/linux/standard_descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tavir::platform {

int openClosedStandardDescriptors() {
  // One call for the usual case, where all three are open: poll marks a
  // descriptor that is not open POLLNVAL. It marks an O_PATH one so too, so
  // each marked descriptor is asked again one by one.
  pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const bool allOpen =
      ::poll(standard, 3, 0) >= 0 && !((standard[0].revents | standard[1].revents | standard[2].revents) & POLLNVAL);
  if (allOpen) return 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open(2) takes the lowest free descriptor: this one, since those below
    // it are open by now. Not close-on-exec, as a standard stream is not.
    if (::open("/dev/null", O_RDWR) < 0) return errno;
  }
  return 0;
}

}  // namespace tavir::platform
