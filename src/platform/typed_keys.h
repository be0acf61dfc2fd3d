#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_event.h"

namespace tavir::platform {

// The bytes a terminal sends as they arrive, and the keys decoded from them
// (decodeKey): a sequence that may still grow waits until escapeTimeout
// after its first byte. What a keyboard keeps between its reads.
//
// Cursor position reports (decodeCursorReport) are taken out of the bytes
// while one is awaited: one for each request sent, however late it comes.
// The keys around a report keep their order; with none awaited the same
// bytes are a key.
class TypedKeys {
 public:
  // Bytes that have just arrived.
  void add(std::string_view bytes);
  // Decodes what can be decoded now; once the input has ended nothing can
  // complete a sequence, so it is resolved at once.
  void decode(bool inputEnded = false);
  std::optional<KeyEvent> pop();
  bool noKeys() const { return keys_.empty(); }
  // Bytes not yet a key.
  bool bytesWaiting() const { return !pending_.empty(); }
  // Time left until the waiting bytes must be resolved; 0 once it passed.
  // Only while bytes are waiting.
  std::chrono::milliseconds timeToDeadline() const;
  void clear();

  // A cursor position request has been sent: its answer is awaited.
  void awaitCursorReport() { ++reportsAwaited_; }
  bool cursorReportAwaited() const { return reportsAwaited_ > 0; }
  // The row of the last report taken, once; the column does not matter here.
  std::optional<int> takeCursorReport();

 private:
  using Clock = std::chrono::steady_clock;

  std::deque<KeyEvent> keys_;
  std::string pending_;
  std::deque<Clock::time_point> arrivals_;  // one per byte of pending_
  int reportsAwaited_ = 0;
  std::optional<int> reportedRow_;
};

}  // namespace tavir::platform
