#pragma once

#include <optional>
#include <string>

#include "console/key_source.h"
#include "platform/key_event.h"

namespace tavir::console {

class Console;

// The run's keyboard state: a key taken out of the keyboard buffer by the
// ready test and not yet consumed, and the key label row flag.
struct KeyboardInput {
  std::optional<platform::KeyEvent> holdingSlot;
  bool keyLabelRowShown = false;
};

// The keyboard as the run's keys. The key-waiting test moves a ready key
// into the holding slot; taking a key empties the slot first.
class KeyboardKeys final : public KeySource {
 public:
  explicit KeyboardKeys(Console& console) : console_(console) {}

  bool keyWaiting() override;
  // Never nothing: the keyboard has no end of its own.
  std::optional<Key> takeKey() override;

 private:
  Console& console_;
};

// Drops the held key and everything in the keyboard buffer.
void discardWaitingKeys(Console& console);

// The key waiting, if any, without echo: empty, one character, or code 0 and
// the scan code for an extended key (two codes 0 for the break key). With
// standard input redirected it reads one byte, and ends the run at its end.
std::string pollKey(Console& console);

// The next key, waiting for it as long as it takes, in pollKey's form. The
// wait costs nothing: it sleeps until a key arrives (a resize still repaints
// meanwhile). With standard input redirected it reads one byte, as pollKey.
std::string waitForKey(Console& console);

}  // namespace tavir::console
