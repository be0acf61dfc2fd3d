/*
 * Turns input bytes into keys, flushing pending output first so that a prompt precedes the wait.
 */
#include "console/redirected_input.h"

namespace tavir::console {

std::optional<Key> RedirectedInputKeys::takeKey() {
  output_.flush(Flush::beforeReadingInput);
  const std::optional<std::uint8_t> byte = streams_.readByte();
  if (!byte) return std::nullopt;
  return Key{platform::KeyEvent::character(*byte), true};
}

}  // namespace tavir::console
