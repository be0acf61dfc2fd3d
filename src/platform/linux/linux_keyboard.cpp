#include "platform/linux/linux_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>

#include "platform/linux/terminal_session.h"

namespace tavir::platform {
namespace {

using std::chrono::milliseconds;

// How often a wait without a deadline looks whether the terminal is lost.
constexpr milliseconds lostTerminalCheck{1000};

int pollTimeout(std::optional<milliseconds> timeout) {
  if (!timeout) return -1;
  return static_cast<int>(std::max<milliseconds::rep>(0, timeout->count()));
}

}  // namespace

LinuxKeyboard::LinuxKeyboard(int fd, int wakeFd, std::function<void()> onWake, std::function<bool()> held,
                             std::function<bool()> lostForGood)
    : fd_(fd),
      wakeFd_(wakeFd),
      onWake_(std::move(onWake)),
      held_(std::move(held)),
      lostForGood_(std::move(lostForGood)) {}

std::optional<KeyEvent> LinuxKeyboard::takeReadyKey() {
  if (!held())
    if (auto key = typed_.pop()) return key;
  readInput(milliseconds{0});
  typed_.decode(inputEnded_);
  if (held()) return std::nullopt;
  // The terminal is gone: no key can come any more, so waiting would hang
  // and polling would spin. End as a hang-up ends a terminal program, the
  // terminal given back first, also where the terminal is not our
  // controlling one or SIGHUP was not wanted.
  if (typed_.noKeys() && inputEnded_) endAsHangUp();
  return typed_.pop();
}

KeyEvent LinuxKeyboard::waitKey() {
  for (;;) {
    const bool waitForScreen = held();
    if (!waitForScreen) {
      if (auto key = typed_.pop()) return *key;
      if (inputEnded_) endAsHangUp();
    }
    readInput(!typed_.bytesWaiting() || waitForScreen ? std::nullopt : std::optional(typed_.timeToDeadline()));
    typed_.decode(inputEnded_);
  }
}

void LinuxKeyboard::discardWaiting() {
  typed_.clear();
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
  const bool watch = !timeout && lostForGood_;
  for (;;) {
    const int ready = ::poll(requests, 2, watch ? static_cast<int>(lostTerminalCheck.count()) : pollTimeout(timeout));
    if (ready == 0 && watch) {
      if (!lostForGood_()) continue;
      inputEnded_ = true;
      return;
    }
    if (ready == 0) return;
    if (ready < 0 && errno != EINTR) {
      inputEnded_ = true;
      return;
    }
    if (ready > 0 && (requests[1].revents & POLLIN) != 0) {
      onWake_();
      // The caller looks again: the screen may have come back or gone, and
      // the wake's work may have read keys (around a cursor report).
      return;
    }
    if (ready > 0 && requests[0].revents != 0) break;
    // A signal or a wake cut the wait short: wait out the rest.
    if (timeout) timeout = std::max(milliseconds{0}, std::chrono::ceil<milliseconds>(deadline - Clock::now()));
  }
  readAvailable();
}

std::optional<CursorPosition> LinuxKeyboard::awaitCursorReport(milliseconds timeout) {
  typed_.awaitCursorReport();
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    typed_.decode(inputEnded_);
    if (auto position = typed_.takeCursorPosition()) return position;
    const Clock::time_point now = Clock::now();
    if (inputEnded_ || fd_ < 0 || now >= deadline) return std::nullopt;
    pollfd request{fd_, POLLIN, 0};
    const int ready = ::poll(&request, 1, static_cast<int>(std::chrono::ceil<milliseconds>(deadline - now).count()));
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (ready > 0) readAvailable();
  }
}

void LinuxKeyboard::readAvailable() {
  // Ready also covers hang-up and errors, which the read reports.
  char buffer[256];
  ssize_t count = 0;
  do {
    count = ::read(fd_, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count > 0) {
    typed_.add(std::string_view(buffer, static_cast<std::size_t>(count)));
  } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
    inputEnded_ = true;
  }
}

}  // namespace tavir::platform
