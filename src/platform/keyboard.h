#pragma once

#include <optional>

#include "platform/key_event.h"

namespace tavir::platform {

// The keyboard buffer: keys pressed and not yet read, in the order pressed.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Takes the next key if one is ready; never waits.
  virtual std::optional<KeyEvent> takeReadyKey() = 0;
  // Waits for the next key, idle until it comes.
  virtual KeyEvent waitKey() = 0;
  // Drops every key that is waiting.
  virtual void discardWaiting() = 0;
};

}  // namespace tavir::platform
