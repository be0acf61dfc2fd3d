#pragma once

#include <signal.h>

#include <chrono>

#include "platform/system_control.h"

namespace tavir::platform {

// Break and pause for a run on Linux. The break signal is SIGINT, and SIGQUIT
// with it (Ctrl-\ is the other break key of a terminal).
class LinuxSystemControl final : public SystemControl {
 public:
  ~LinuxSystemControl() override;
  void makeBreakInert() override;
  void restoreBreak() override;
  void pause(std::chrono::milliseconds length) override;

 private:
  bool inert_ = false;
  struct sigaction savedInterrupt_ {};
  struct sigaction savedQuit_ {};
};

}  // namespace tavir::platform
