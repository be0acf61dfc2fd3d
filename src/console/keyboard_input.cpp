#include "console/keyboard_input.h"

#include "console/console.h"
#include "console/termination.h"

namespace tavir::console {

bool keyWaiting(Console& console) {
  if (console.keys.holdingSlot) return true;
  console.flushOutput();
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

std::string pollKey(Console& console) {
  if (!console.attachment.inputIsConsole) {
    console.flushOutput();
    const auto byte = console.platform.streams.readByte();
    if (!byte) endProgram(console);
    return std::string(1, static_cast<char>(*byte));
  }
  if (!keyWaiting(console)) return {};
  const platform::KeyEvent key = takeKey(console);
  if (key.characterCode != 0) return std::string(1, static_cast<char>(key.characterCode));
  return std::string{'\0', static_cast<char>(key.scanCode)};
}

}  // namespace tavir::console
