#include "platform/memory/memory_keyboard.h"

namespace tavir::platform {

void MemoryKeyboard::type(std::string_view characters) {
  for (char c : characters) press(KeyEvent::character(static_cast<std::uint8_t>(c)));
}

std::optional<KeyEvent> MemoryKeyboard::takeReadyKey() {
  if (script_.empty()) throw KeyScriptExhausted();
  Step step = script_.front();
  script_.pop_front();
  if (const auto* key = std::get_if<KeyEvent>(&step)) return *key;
  return std::nullopt;
}

KeyEvent MemoryKeyboard::waitKey() {
  // Idle marks only matter to the ready test; a blocking read waits them out.
  while (!script_.empty() && std::holds_alternative<Idle>(script_.front())) script_.pop_front();
  if (script_.empty()) throw KeyScriptExhausted();
  KeyEvent key = std::get<KeyEvent>(script_.front());
  script_.pop_front();
  return key;
}

void MemoryKeyboard::discardWaiting() {
  ++discardCount_;
  // Keys typed "ahead" of an idle mark were already pressed; the rest of the
  // script is what the user does later, so only the run up to the next idle
  // mark is waiting.
  while (!script_.empty() && std::holds_alternative<KeyEvent>(script_.front())) script_.pop_front();
}

}  // namespace tavir::platform
