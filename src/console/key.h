#pragma once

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

}  // namespace tavir::console
