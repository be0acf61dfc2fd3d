#include "console/key_polling.h"

#include "console/console.h"
#include "console/termination.h"

namespace tavir::console {

void discardWaitingKeys(Console& console) { console.keyboardKeys().discardWaiting(); }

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
