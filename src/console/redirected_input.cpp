/*
 * Turns standard input into keys one byte at a time; when no byte can be had, there is no key.
 */
#include "console/redirected_input.h"

#include "console/console.h"

namespace tavir::console {

std::optional<Key> RedirectedInputKeys::takeKey() {
  console_.flush(Flush::beforeReadingInput);
  const std::optional<std::uint8_t> byte = console_.platform.streams.readByte();
  if (!byte) return std::nullopt;
  return Key{platform::KeyEvent::character(*byte), true};
}

}  // namespace tavir::console
