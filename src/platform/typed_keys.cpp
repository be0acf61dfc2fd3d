#include "platform/typed_keys.h"

#include <algorithm>
#include <cstddef>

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
    const milliseconds since =
        inputEnded ? escapeTimeout : std::chrono::duration_cast<milliseconds>(now - arrivals_.front());
    if (reportsAwaited_ > 0) {
      const CursorReportDecode report = decodeCursorReport(pending_);
      if (report.kind == CursorReportDecode::Kind::report) {
        --reportsAwaited_;
        reportedRow_ = report.row;
        pending_.erase(0, report.consumed);
        arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(report.consumed));
        continue;
      }
      // The rest of a report comes in the same write of the terminal.
      if (report.kind == CursorReportDecode::Kind::needMore && since < escapeTimeout) return;
    }
    const KeyDecode decoded = decodeKey(pending_, since);
    if (decoded.kind == KeyDecode::Kind::needMore) return;
    keys_.push_back(decoded.key);
    pending_.erase(0, decoded.consumed);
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

std::optional<int> TypedKeys::takeCursorReport() {
  const std::optional<int> row = reportedRow_;
  reportedRow_.reset();
  return row;
}

}  // namespace tavir::platform
