#pragma once

#include "platform/system_control.h"

namespace tavir::platform {

// Records what the run asked of the process instead of doing it.
class MemorySystemControl final : public SystemControl {
 public:
  void makeBreakInert() override { breakInert_ = true; }
  void restoreBreak() override {
    breakInert_ = false;
    ++restoreCount_;
  }
  void pause(std::chrono::milliseconds length) override { pausedFor_ += length; }

  bool breakInert() const { return breakInert_; }
  int restoreCount() const { return restoreCount_; }
  std::chrono::milliseconds pausedFor() const { return pausedFor_; }

 private:
  bool breakInert_ = false;
  int restoreCount_ = 0;
  std::chrono::milliseconds pausedFor_{0};
};

}  // namespace tavir::platform
