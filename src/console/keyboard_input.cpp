#include "console/keyboard_input.h"

#include "console/console.h"
#include "console/control_codes.h"
#include "console/termination.h"

namespace tavir::console {

bool keyWaiting(Console& console) {
  if (console.keys.holdingSlot) return true;
  // The display is left for the wait that follows a "no": a reply's echo,
  // its cursor and the next prompt then leave in one burst.
  console.flushStandardOutput();
  console.keys.holdingSlot = console.platform.keyboard.takeReadyKey();
  return console.keys.holdingSlot.has_value();
}

platform::KeyEvent takeKey(Console& console) {
  if (auto held = console.keys.holdingSlot) {
    console.keys.holdingSlot.reset();
    return *held;
  }
  console.flushOutput();
  return console.platform.keyboard.waitKey();
}

void discardWaitingKeys(Console& console) {
  console.keys.holdingSlot.reset();
  console.platform.keyboard.discardWaiting();
}

namespace {

std::string keyText(platform::KeyEvent key) {
  if (key.characterCode != keyCode::none) return std::string(1, static_cast<char>(key.characterCode));
  return std::string{static_cast<char>(keyCode::none), static_cast<char>(key.scanCode)};
}

std::string nextRedirectedByte(Console& console) {
  console.flushBeforeReadingInput();
  const auto byte = console.platform.streams.readByte();
  if (!byte) endProgram(console);
  return std::string(1, static_cast<char>(*byte));
}

}  // namespace

std::string pollKey(Console& console) {
  if (!console.attachment.inputIsConsole) return nextRedirectedByte(console);
  // The key test itself writes out standard output.
  console.platform.display.flush();
  if (!keyWaiting(console)) return {};
  return keyText(takeKey(console));
}

std::string waitForKey(Console& console) {
  if (!console.attachment.inputIsConsole) return nextRedirectedByte(console);
  return keyText(takeKey(console));
}

}  // namespace tavir::console
