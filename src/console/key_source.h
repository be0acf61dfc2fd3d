#pragma once

#include <optional>

#include "console/control_codes.h"
#include "platform/key_event.h"

namespace tavir::console {

// A key as a reader takes it. A key of the keyboard keeps its scan code; a
// byte of redirected standard input is a key by its code alone, so that a
// byte 0 is neither the break key nor the start of an extended key.
struct Key {
  platform::KeyEvent event;
  bool isByte = false;

  // Whether the key comes as two codes: code 0, then its scan code (0 as
  // well for the break key).
  bool comesAsTwoCodes() const { return !isByte && event.characterCode == keyCode::none; }
};

// Where the run's keys come from, chosen once when it starts: the keyboard,
// or redirected standard input. Readers see no difference but the end of
// redirected input, which each of them answers in its own way.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Whether a key is waiting; never waits for the keyboard. Redirected input
  // always has one: its next byte, however long that takes to come, or its
  // end.
  virtual bool keyWaiting() = 0;
  // The next key, waiting for it if need be; nothing at the end of
  // redirected standard input.
  virtual std::optional<Key> takeKey() = 0;

 protected:
  KeySource() = default;
  KeySource(const KeySource&) = default;
  KeySource& operator=(const KeySource&) = default;
};

}  // namespace tavir::console
