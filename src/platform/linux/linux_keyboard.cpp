#include "platform/linux/linux_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>

#include "platform/key_decoder.h"
#include "platform/linux/terminal_session.h"

namespace tavir::platform {
namespace {

using std::chrono::milliseconds;

int pollTimeout(std::optional<milliseconds> timeout) {
  if (!timeout) return -1;
  return static_cast<int>(std::max<milliseconds::rep>(0, timeout->count()));
}

}  // namespace

LinuxKeyboard::LinuxKeyboard(int fd, int wakeFd, std::function<void()> onWake, std::function<bool()> held)
    : fd_(fd), wakeFd_(wakeFd), onWake_(std::move(onWake)), held_(std::move(held)) {}

std::optional<KeyEvent> LinuxKeyboard::takeReadyKey() {
  if (!held())
    if (auto key = popKey()) return key;
  readInput(milliseconds{0});
  decodePending();
  if (held()) return std::nullopt;
  // The terminal is gone: no key can come any more, so waiting would hang
  // and polling would spin. End as a hang-up ends a terminal program, the
  // terminal given back first, also where the terminal is not our
  // controlling one or SIGHUP was not wanted.
  if (keys_.empty() && inputEnded_) endAsHangUp();
  return popKey();
}

KeyEvent LinuxKeyboard::waitKey() {
  for (;;) {
    const bool waitForScreen = held();
    if (!waitForScreen) {
      if (auto key = popKey()) return *key;
      if (inputEnded_) endAsHangUp();
    }
    readInput(pending_.empty() || waitForScreen ? std::nullopt : std::optional(timeToDeadline()));
    decodePending();
  }
}

void LinuxKeyboard::discardWaiting() {
  keys_.clear();
  pending_.clear();
  arrivals_.clear();
  // Bytes still in the terminal's queue are typed ahead too. Where fd is no
  // terminal there is no such queue, and the failure is of no matter.
  (void)::tcflush(fd_, TCIFLUSH);
}

void LinuxKeyboard::readInput(std::optional<milliseconds> timeout) {
  const Clock::time_point deadline = Clock::now() + timeout.value_or(milliseconds{0});
  // A negative descriptor is skipped by poll: held keys stay in the
  // terminal's queue.
  const bool heldBefore = held();
  pollfd requests[2] = {{heldBefore ? -1 : fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(requests, 2, pollTimeout(timeout));
    if (ready == 0) return;
    if (ready < 0 && errno != EINTR) {
      inputEnded_ = true;
      return;
    }
    if (ready > 0 && (requests[1].revents & POLLIN) != 0) {
      onWake_();
      // The screen came back or went: the caller looks again.
      if (held() != heldBefore) return;
    }
    if (ready > 0 && requests[0].revents != 0) break;
    // A signal or a wake cut the wait short: wait out the rest.
    if (timeout) timeout = std::max(milliseconds{0}, std::chrono::ceil<milliseconds>(deadline - Clock::now()));
  }
  // Ready also covers hang-up and errors, which the read reports.
  char buffer[256];
  ssize_t count = 0;
  do {
    count = ::read(fd_, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count > 0) {
    pending_.append(buffer, static_cast<std::size_t>(count));
    arrivals_.insert(arrivals_.end(), static_cast<std::size_t>(count), Clock::now());
  } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
    inputEnded_ = true;
  }
}

void LinuxKeyboard::decodePending() {
  const Clock::time_point now = Clock::now();
  while (!pending_.empty()) {
    // Once input has ended nothing can complete a sequence: resolve it now.
    const milliseconds since =
        inputEnded_ ? escapeTimeout : std::chrono::duration_cast<milliseconds>(now - arrivals_.front());
    const KeyDecode decode = decodeKey(pending_, since);
    if (decode.kind == KeyDecode::Kind::needMore) return;
    keys_.push_back(decode.key);
    pending_.erase(0, decode.consumed);
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(decode.consumed));
  }
}

milliseconds LinuxKeyboard::timeToDeadline() const {
  // Rounded up, so that a wait of this length always reaches the deadline.
  const auto left = std::chrono::ceil<milliseconds>(arrivals_.front() + escapeTimeout - Clock::now());
  return std::max(left, milliseconds{0});
}

std::optional<KeyEvent> LinuxKeyboard::popKey() {
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace tavir::platform
