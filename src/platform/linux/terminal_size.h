#pragma once

#include <optional>

namespace tavir::platform {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The window size of the terminal on `fd`, if it is a terminal that knows it.
std::optional<TerminalSize> terminalSize(int fd);

}  // namespace tavir::platform
