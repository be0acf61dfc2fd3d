/*
 * Turns keys from the console's key source into strings, with polling built on the waiting read
 * and that on the read that reports the end of input.
 */
#include "console/key_polling.h"

#include "console/console.h"
#include "console/termination.h"

namespace tavir::console {

// Goes to the keyboard even when input is redirected, so no redirected byte is lost.
void discardWaitingKeys(Console& console) { console.keyboardKeys().discardWaiting(); }

std::string pollKey(Console& console) {
  // The key test itself writes out standard output.
  console.platform.display.flush();
  if (!console.keySource().keyWaiting()) return {};
  return waitForKey(console);
}

std::string waitForKey(Console& console) {
  std::string key;
  if (!waitForKeyUnlessInputEnds(console, key)) endProgram(console);
  return key;
}

bool waitForKeyUnlessInputEnds(Console& console, std::string& key) {
  const std::optional<Key> taken = console.keySource().takeKey();
  if (!taken) return false;
  const auto code = static_cast<char>(taken->event.characterCode);
  if (taken->comesAsTwoCodes()) {
    // Two characters, the first of value 0, so the length must come from size(), not a terminator.
    key = std::string{code, static_cast<char>(taken->event.scanCode)};
  } else {
    key = std::string(1, code);
  }
  return true;
}

}  // namespace tavir::console
