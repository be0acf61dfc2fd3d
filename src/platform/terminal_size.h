#pragma once

namespace tavir::platform {

// A terminal's window size, in character cells.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

}  // namespace tavir::platform
