#pragma once

#include <optional>

#include "console/key.h"
#include "console/standard_output.h"
#include "platform/key_event.h"
#include "platform/keyboard.h"

namespace tavir::console {

// The run's keyboard state: a key taken out of the keyboard buffer by the
// ready test and not yet consumed, and the key label row flag.
struct KeyboardInput {
  std::optional<platform::KeyEvent> holdingSlot;
  bool keyLabelRowShown = false;
};

// The keyboard as the run's keys. The key-waiting test moves a ready key
// into the holding slot; taking a key empties the slot first.
class KeyboardKeys {
 public:
  KeyboardKeys(KeyboardInput& state, platform::Keyboard& keyboard, StandardOutput& output)
      : state_(state), keyboard_(keyboard), output_(output) {}

  bool keyWaiting();
  // Never nothing: the keyboard has no end of its own.
  std::optional<Key> takeKey();
  // Drops the held key and everything in the keyboard buffer.
  void discardWaiting();

 private:
  KeyboardInput& state_;
  platform::Keyboard& keyboard_;
  StandardOutput& output_;
};

}  // namespace tavir::console
