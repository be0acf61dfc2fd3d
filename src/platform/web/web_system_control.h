#pragma once

#include "platform/system_control.h"

namespace tavir::platform {

// Break and pause in the page. There is no break signal: Ctrl-C arrives as
// a key only, so making it inert has nothing to change. A run goes back to
// the program entry, which tells the page how it ended.
class WebSystemControl final : public SystemControl {
 public:
  void makeBreakInert() override {}
  void restoreBreak() override {}
  // Suspends the run; the page goes on meanwhile.
  void pause(std::chrono::milliseconds length) override;
};

}  // namespace tavir::platform
