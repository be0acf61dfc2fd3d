#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "platform/keyboard.h"

namespace tavir::platform {

// The keyboard of the page's terminal widget: the bytes it sends for each
// key (an xterm's sequences), decoded into PC keys as a terminal's are.
// Waiting suspends the run until the page has bytes, or until a lone Esc's
// short deadline; the page stays responsive meanwhile. The page never runs
// out of input, so no wait ends the run.
class WebKeyboard final : public Keyboard {
 public:
  std::optional<KeyEvent> takeReadyKey() override;
  KeyEvent waitKey() override;
  void discardWaiting() override;

 private:
  using Clock = std::chrono::steady_clock;

  void takeTyped();
  void decodePending();
  std::chrono::milliseconds timeToDeadline() const;
  std::optional<KeyEvent> popKey();

  std::deque<KeyEvent> keys_;
  std::string pending_;
  std::deque<Clock::time_point> arrivals_;  // one per byte of pending_
};

}  // namespace tavir::platform
