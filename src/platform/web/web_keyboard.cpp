#include "platform/web/web_keyboard.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/key_decoder.h"
#include "platform/web/web_host.h"

namespace tavir::platform {

using std::chrono::milliseconds;

std::optional<KeyEvent> WebKeyboard::takeReadyKey() {
  if (auto key = popKey()) return key;
  takeTyped();
  decodePending();
  return popKey();
}

KeyEvent WebKeyboard::waitKey() {
  for (;;) {
    if (auto key = popKey()) return *key;
    tavir_host_wait_typed(pending_.empty() ? -1 : static_cast<int>(timeToDeadline().count()));
    takeTyped();
    decodePending();
  }
}

void WebKeyboard::discardWaiting() {
  keys_.clear();
  pending_.clear();
  arrivals_.clear();
  tavir_host_discard_typed();
}

void WebKeyboard::takeTyped() {
  std::array<std::uint8_t, 256> buffer{};
  for (;;) {
    const std::size_t count = tavir_host_take_typed(buffer.data(), buffer.size());
    if (count == 0) return;
    pending_.append(reinterpret_cast<const char*>(buffer.data()), count);
    arrivals_.insert(arrivals_.end(), count, Clock::now());
  }
}

void WebKeyboard::decodePending() {
  const Clock::time_point now = Clock::now();
  while (!pending_.empty()) {
    const auto since = std::chrono::duration_cast<milliseconds>(now - arrivals_.front());
    const KeyDecode decode = decodeKey(pending_, since);
    if (decode.kind == KeyDecode::Kind::needMore) return;
    keys_.push_back(decode.key);
    pending_.erase(0, decode.consumed);
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(decode.consumed));
  }
}

milliseconds WebKeyboard::timeToDeadline() const {
  // Rounded up, so that a wait of this length always reaches the deadline.
  const auto left = std::chrono::ceil<milliseconds>(arrivals_.front() + escapeTimeout - Clock::now());
  return std::max(left, milliseconds{0});
}

std::optional<KeyEvent> WebKeyboard::popKey() {
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace tavir::platform
