/*
 * Feeds the bytes typed in the page through one TypedKeys and hands out its keys. Waiting for a
 * key and waiting for a cursor report share that decoder, so keys decoded during a report wait
 * stay queued for the next call.
 */
#include "platform/web/web_keyboard.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/web/web_host.h"

namespace tavir::platform {

std::optional<KeyEvent> WebKeyboard::takeReadyKey() {
  if (auto key = typed_.pop()) return key;
  takeTyped();
  typed_.decode();
  return typed_.pop();
}

KeyEvent WebKeyboard::waitKey() {
  for (;;) {
    if (auto key = typed_.pop()) return *key;
    tavir_host_wait_typed(typed_.bytesWaiting() ? static_cast<int>(typed_.timeToDeadline().count()) : -1);
    // Runs after every wait, before the typed bytes are taken; keys decoded by an
    // awaitCursorReport() inside it are found by the next pop().
    if (onWake_) onWake_();
    takeTyped();
    typed_.decode();
  }
}

std::optional<int> WebKeyboard::awaitCursorReport(std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  typed_.awaitCursorReport();
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    takeTyped();
    typed_.decode();
    if (auto row = typed_.takeCursorReport()) return row;
    const Clock::time_point now = Clock::now();
    // After a timeout the request stays awaited, so a late report still isn't taken for a key.
    if (now >= deadline) return std::nullopt;
    tavir_host_wait_typed(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
  }
}

void WebKeyboard::discardWaiting() {
  typed_.clear();
  tavir_host_discard_typed();
}

void WebKeyboard::takeTyped() {
  std::array<std::uint8_t, 256> buffer{};
  for (;;) {
    const std::size_t count = tavir_host_take_typed(buffer.data(), buffer.size());
    if (count == 0) return;
    typed_.add(std::string_view(reinterpret_cast<const char*>(buffer.data()), count));
  }
}

}  // namespace tavir::platform
