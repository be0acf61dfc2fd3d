#pragma once

#include <deque>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "platform/keyboard.h"

namespace tavir::platform {

// Raised when a scripted run asks for a key after its script has run out:
// the test's script was too short. Nothing in the program catches it.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("the key script ran out") {}
};

// A keyboard fed from a script. An idle mark stands for "no key ready yet":
// one ready-test answers no and consumes it, as when the user pauses.
class MemoryKeyboard final : public Keyboard {
 public:
  struct Idle {};
  using Step = std::variant<KeyEvent, Idle>;

  void press(KeyEvent key) { script_.emplace_back(key); }
  void type(std::string_view characters);
  void pause() { script_.emplace_back(Idle{}); }

  std::optional<KeyEvent> takeReadyKey() override;
  KeyEvent waitKey() override;
  void discardWaiting() override;

  int discardCount() const { return discardCount_; }
  bool exhausted() const { return script_.empty(); }

 private:
  std::deque<Step> script_;
  int discardCount_ = 0;
};

}  // namespace tavir::platform
