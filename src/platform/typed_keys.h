#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_event.h"

namespace tavir::platform {

// The bytes a terminal sends as they arrive, and the keys decoded from them
// (decodeKey): a sequence that may still grow waits until escapeTimeout
// after its first byte. What a keyboard keeps between its reads.
//
// Cursor position reports (decodeCursorReport) are taken out of the bytes
// while one is awaited: one for each request sent, however late it comes.
// The keys around a report keep their order; with none awaited the same
// bytes are a key. So is the answer to the secondary device attributes
// request, while awaited: until it comes, or until a cursor report asked
// after it comes instead (terminals answer in order).
struct CursorPosition {
  int row = 0;
  int column = 0;
};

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
  // The row of the last report taken, once.
  std::optional<int> takeCursorReport();
  // The row and column of the last report taken, once.
  std::optional<CursorPosition> takeCursorPosition();
  // A secondary device attributes request has been sent.
  void awaitSecondaryDeviceAttributes() { attributesAwaited_ = true; }
  // Its answer's numbers, once; empty if none came.
  std::optional<std::vector<int>> takeSecondaryDeviceAttributes();

 private:
  using Clock = std::chrono::steady_clock;

  // Drops the first `bytes` bytes waiting, with their arrival times.
  void consume(std::size_t bytes);

  std::deque<KeyEvent> keys_;
  std::string pending_;
  std::deque<Clock::time_point> arrivals_;  // one per byte of pending_
  int reportsAwaited_ = 0;
  std::optional<CursorPosition> reported_;
  bool attributesAwaited_ = false;
  std::optional<std::vector<int>> attributes_;
};

}  // namespace tavir::platform
