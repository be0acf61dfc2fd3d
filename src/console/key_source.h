#pragma once

#include <optional>

#include "console/key.h"
#include "console/keyboard_input.h"
#include "console/redirected_input.h"

namespace tavir::console {

// Where the run's keys come from, chosen once when it starts: the keyboard,
// or redirected standard input. Readers see no difference but the end of
// redirected input, which each of them answers in its own way.
class KeySource {
 public:
  KeySource(KeyboardKeys& keyboard, RedirectedInputKeys& redirected) : keyboard_(keyboard), redirected_(redirected) {}

  void takeFromRedirectedInput(bool redirected) { redirectedInput_ = redirected; }

  // Whether a key is waiting; never waits for the keyboard. Redirected input
  // always has one: its next byte, however long that takes to come, or its
  // end.
  bool keyWaiting() { return redirectedInput_ || keyboard_.keyWaiting(); }
  // The next key, waiting for it if need be; nothing at the end of
  // redirected standard input.
  std::optional<Key> takeKey() { return redirectedInput_ ? redirected_.takeKey() : keyboard_.takeKey(); }

 private:
  KeyboardKeys& keyboard_;
  RedirectedInputKeys& redirected_;
  bool redirectedInput_ = false;
};

}  // namespace tavir::console
