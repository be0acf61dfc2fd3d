#include "console/keyboard_input.h"

#include "console/console.h"
#include "console/termination.h"

namespace tavir::console {

bool KeyboardKeys::keyWaiting() {
  std::optional<platform::KeyEvent>& slot = console_.keys.holdingSlot;
  if (slot) return true;
  // The display is left for the wait that follows a "no": a reply's echo,
  // its cursor and the next prompt then leave in one burst.
  console_.flush(Flush::standardOutput);
  slot = console_.platform.keyboard.takeReadyKey();
  return slot.has_value();
}

std::optional<Key> KeyboardKeys::takeKey() {
  std::optional<platform::KeyEvent>& slot = console_.keys.holdingSlot;
  if (const std::optional<platform::KeyEvent> held = slot) {
    slot.reset();
    return Key{*held};
  }
  console_.flush(Flush::all);
  return Key{console_.platform.keyboard.waitKey()};
}

void discardWaitingKeys(Console& console) {
  console.keys.holdingSlot.reset();
  console.platform.keyboard.discardWaiting();
}

std::string pollKey(Console& console) {
  // The key test itself writes out standard output.
  console.platform.display.flush();
  if (!console.keySource().keyWaiting()) return {};
  return waitForKey(console);
}

std::string waitForKey(Console& console) {
  const std::optional<Key> key = console.keySource().takeKey();
  if (!key) endProgram(console);
  const auto code = static_cast<char>(key->event.characterCode);
  if (!key->comesAsTwoCodes()) return std::string(1, code);
  return std::string{code, static_cast<char>(key->event.scanCode)};
}

}  // namespace tavir::console
