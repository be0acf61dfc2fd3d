#pragma once

#include <optional>

#include "platform/terminal_size.h"

namespace tavir::platform {

// The window size of the terminal on `fd`, if it is a terminal that knows it.
std::optional<TerminalSize> terminalSize(int fd);

}  // namespace tavir::platform
