#include "console/keyboard_input.h"

namespace tavir::console {

bool KeyboardKeys::keyWaiting() {
  std::optional<platform::KeyEvent>& slot = state_.holdingSlot;
  if (slot) return true;
  // The display is left for the wait that follows a "no": a reply's echo,
  // its cursor and the next prompt then leave in one burst.
  output_.flush(Flush::standardOutput);
  slot = keyboard_.takeReadyKey();
  return slot.has_value();
}

std::optional<Key> KeyboardKeys::takeKey() {
  std::optional<platform::KeyEvent>& slot = state_.holdingSlot;
  if (const std::optional<platform::KeyEvent> held = slot) {
    slot.reset();
    return Key{*held};
  }
  output_.flush(Flush::all);
  return Key{keyboard_.waitKey()};
}

void KeyboardKeys::discardWaiting() {
  state_.holdingSlot.reset();
  keyboard_.discardWaiting();
}

}  // namespace tavir::console
