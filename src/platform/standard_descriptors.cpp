#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavir::platform {

int openClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open(2) takes the lowest free descriptor: this one, since those below
    // it are open by now. Not close-on-exec, as a standard stream is not.
    if (::open("/dev/null", O_RDWR) < 0) return errno;
  }
  return 0;
}

}  // namespace tavir::platform
