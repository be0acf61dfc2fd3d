/*
 * Turns a terminal's bytes into keys and picks out the answers to requests sent to it. add()
 * stamps each byte with its arrival time, decode() works from the front of the waiting bytes, and
 * pop() and the take methods hand out the results. An awaited answer is looked for before the same
 * bytes are tried as a key.
 */
#include "platform/typed_keys.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/key_decoder.h"

namespace tavir::platform {

using std::chrono::milliseconds;

void TypedKeys::add(std::string_view bytes) {
  pending_.append(bytes);
  arrivals_.insert(arrivals_.end(), bytes.size(), Clock::now());
}

void TypedKeys::decode(bool inputEnded) {
  const Clock::time_point now = Clock::now();
  while (!pending_.empty()) {
    // Ended input counts as a full escapeTimeout, so the wait for the rest of an answer is
    // skipped.
    const milliseconds since =
        inputEnded ? escapeTimeout : std::chrono::duration_cast<milliseconds>(now - arrivals_.front());
    // The rest of an answer comes in the same write of the terminal.
    bool answerMayGrow = false;
    if (reportsAwaited_ > 0) {
      const CursorReportDecode report = decodeCursorReport(pending_);
      if (report.kind == CursorReportDecode::Kind::report) {
        --reportsAwaited_;
        reported_ = CursorPosition{report.row, report.column};
        attributesAwaited_ = false;
        consume(report.consumed);
        continue;
      }
      answerMayGrow = report.kind == CursorReportDecode::Kind::needMore;
    }
    if (attributesAwaited_) {
      DeviceAttributesDecode answer = decodeSecondaryDeviceAttributes(pending_);
      if (answer.kind == DeviceAttributesDecode::Kind::report) {
        attributesAwaited_ = false;
        attributes_ = std::move(answer.numbers);
        consume(answer.consumed);
        continue;
      }
      answerMayGrow = answerMayGrow || answer.kind == DeviceAttributesDecode::Kind::needMore;
    }
    // The possible start of an answer is held back from decodeKey, which could take it as a key;
    // after the timeout it goes there anyway.
    if (answerMayGrow && since < escapeTimeout) return;
    const KeyDecode decoded = decodeKey(pending_, since);
    if (decoded.kind == KeyDecode::Kind::needMore) return;
    keys_.push_back(decoded.key);
    consume(decoded.consumed);
  }
}

void TypedKeys::consume(std::size_t bytes) {
  pending_.erase(0, bytes);
  arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(bytes));
}

milliseconds TypedKeys::timeToDeadline() const {
  // Rounded up, so that a wait of this length always reaches the deadline.
  const auto left = std::chrono::ceil<milliseconds>(arrivals_.front() + escapeTimeout - Clock::now());
  // A deadline 5 ms past gives 0, not -5, which WebKeyboard::waitKey() would pass on as a wait
  // without limit.
  return std::max(left, milliseconds{0});
}

std::optional<KeyEvent> TypedKeys::pop() {
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

// Awaited requests stay counted, so a report that arrives after a clear is still kept out of the
// keys.
void TypedKeys::clear() {
  keys_.clear();
  pending_.clear();
  arrivals_.clear();
}

std::optional<int> TypedKeys::takeCursorReport() {
  const std::optional<CursorPosition> position = takeCursorPosition();
  if (!position) return std::nullopt;
  return position->row;
}

std::optional<CursorPosition> TypedKeys::takeCursorPosition() {
  const std::optional<CursorPosition> position = reported_;
  reported_.reset();
  return position;
}

std::optional<std::vector<int>> TypedKeys::takeSecondaryDeviceAttributes() {
  std::optional<std::vector<int>> numbers = std::move(attributes_);
  // A moved-from optional still holds a value, so without the reset a second call would return a
  // leftover vector.
  attributes_.reset();
  return numbers;
}

}  // namespace tavir::platform
