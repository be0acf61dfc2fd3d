/*
 * Queues terminal bytes with their arrival times, decodes them from the front and hands out the
 * keys in order.
 */
#include "platform/typed_keys.h"

#include <algorithm>
#include <cstddef>

#include "platform/key_decoder.h"

namespace tavir::platform {

using std::chrono::milliseconds;

void TypedKeys::add(std::string_view bytes) {
  pending_.append(bytes);
  // One clock reading serves the whole chunk, so its bytes age together.
  arrivals_.insert(arrivals_.end(), bytes.size(), Clock::now());
}

void TypedKeys::decode(bool inputEnded) {
  const Clock::time_point now = Clock::now();
  while (!pending_.empty()) {
    // Age of the oldest waiting byte; ended input counts as a full timeout.
    const milliseconds since =
        inputEnded ? escapeTimeout : std::chrono::duration_cast<milliseconds>(now - arrivals_.front());
    const KeyDecode decoded = decodeKey(pending_, since);
    // Bytes and times stay queued for a later call.
    if (decoded.kind == KeyDecode::Kind::needMore) return;
    keys_.push_back(decoded.key);
    pending_.erase(0, decoded.consumed);
    // Drop equally many times, so the front one still belongs to the first waiting byte.
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(decoded.consumed));
  }
}

milliseconds TypedKeys::timeToDeadline() const {
  // Rounded up, so that a wait of this length always reaches the deadline.
  const auto left = std::chrono::ceil<milliseconds>(arrivals_.front() + escapeTimeout - Clock::now());
  return std::max(left, milliseconds{0});
}

std::optional<KeyEvent> TypedKeys::pop() {
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

void TypedKeys::clear() {
  keys_.clear();
  pending_.clear();
  arrivals_.clear();
}

}  // namespace tavir::platform
