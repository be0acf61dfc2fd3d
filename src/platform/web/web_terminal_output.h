#pragma once

#include "platform/terminal_output.h"

namespace tavir::platform {

// The page's terminal widget, which takes each burst whole.
class WebTerminalOutput final : public TerminalOutput {
 public:
  int writeAll(std::string_view bytes) override;
};

}  // namespace tavir::platform
