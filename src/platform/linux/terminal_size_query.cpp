/*
 * Asks the kernel for a terminal's window size in character cells.
 */
#include "platform/linux/terminal_size_query.h"

#include <sys/ioctl.h>

namespace tavir::platform {

std::optional<TerminalSize> terminalSize(int fd) {
  winsize size{};
  // The call can succeed with zeros where no size was ever set.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

}  // namespace tavir::platform
