#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "platform/keyboard.h"
#include "platform/typed_keys.h"

namespace tavir::platform {

// The keyboard of the page's terminal widget: the bytes it sends for each
// key (an xterm's sequences), decoded into PC keys as a terminal's are.
// Waiting suspends the run until the page has bytes, or until a lone Esc's
// short deadline; the page stays responsive meanwhile. The page never runs
// out of input, so no wait ends the run. A wait also ends when the page's
// terminal changes size: `onWake` then runs (it repaints), and the wait
// goes on. After a resize the platform asks the widget where its cursor
// is; the answer comes through the keys, in order, and is taken as a
// report only while one is awaited.
class WebKeyboard final : public Keyboard {
 public:
  explicit WebKeyboard(std::function<void()> onWake = {}) : onWake_(std::move(onWake)) {}

  std::optional<KeyEvent> takeReadyKey() override;
  KeyEvent waitKey() override;
  void discardWaiting() override;

  // Waits up to `timeout` for the answer to a cursor position request just
  // sent: the row it reports. Keys typed meanwhile stay in order.
  std::optional<int> awaitCursorReport(std::chrono::milliseconds timeout);

 private:
  void takeTyped();

  std::function<void()> onWake_;
  TypedKeys typed_;
};

}  // namespace tavir::platform
