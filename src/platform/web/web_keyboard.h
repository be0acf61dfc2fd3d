#pragma once

#include <optional>

#include "platform/keyboard.h"
#include "platform/typed_keys.h"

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
  void takeTyped();

  TypedKeys typed_;
};

}  // namespace tavir::platform
