#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/keyboard.h"
#include "platform/typed_keys.h"

namespace tavir::platform {

// The keyboard of a Linux terminal that is already in raw mode. Bytes are
// read only when a key is asked for and are decoded into PC keys; keys
// decoded ahead wait in order until they are taken.
//
// When the terminal is gone (end of input, or a read error), keys already
// read are still delivered; after them the process ends as a hang-up ends
// it (endAsHangUp: the terminal given back, then SIGHUP), since no one is
// left to answer.
//
// Waiting costs next to nothing: waitKey blocks in poll(2), with the short
// deadline of a lone Esc; given `lostForGood`, it also looks once a second
// whether the terminal can still send a key to this process (a run that lost
// it in the background of an orphaned group gets none, and is never woken:
// the keys typed go to the job in the foreground), and ends as a hang-up
// where it cannot. The wait also watches a wake
// descriptor (the terminal session's wake pipe): when it becomes readable,
// `onWake` runs, and empties it (the session's takeEvents does; a resize or
// a continue repaints), and the wait goes on. A wake descriptor needs an
// `onWake`.
//
// While `held` answers true (the screen cannot be shown), no key is read or
// delivered: keys wait in order, and a wait waits for the wake descriptor.
class LinuxKeyboard final : public Keyboard {
 public:
  explicit LinuxKeyboard(int fd, int wakeFd = -1, std::function<void()> onWake = {}, std::function<bool()> held = {},
                         std::function<bool()> lostForGood = {});

  LinuxKeyboard(const LinuxKeyboard&) = delete;
  LinuxKeyboard& operator=(const LinuxKeyboard&) = delete;

  std::optional<KeyEvent> takeReadyKey() override;
  KeyEvent waitKey() override;
  void discardWaiting() override;

  // After a cursor position request has gone to the terminal: reads until
  // its answer comes or `timeout` has passed, and gives the cursor's place.
  // Keys typed meanwhile are decoded and wait in order, also while the keys
  // are held; the wake descriptor is not looked at. An answer that comes
  // later is still taken as one, never as a key.
  std::optional<CursorPosition> awaitCursorReport(std::chrono::milliseconds timeout);
  // A secondary device attributes request goes out before the next cursor
  // position request: its answer, if the terminal gave one before the
  // cursor report, is taken out of the input and kept here.
  void awaitSecondaryDeviceAttributes() { typed_.awaitSecondaryDeviceAttributes(); }
  std::optional<std::vector<int>> takeSecondaryDeviceAttributes() { return typed_.takeSecondaryDeviceAttributes(); }
  // Whether keys are read from a terminal, which also answers there.
  bool readsTerminal() const { return fd_ >= 0; }

 private:
  using Clock = std::chrono::steady_clock;

  // Waits up to `timeout` for input (forever when empty) and reads what
  // has arrived.
  void readInput(std::optional<std::chrono::milliseconds> timeout);
  // One read of what the terminal has sent.
  void readAvailable();

  int fd_;
  int wakeFd_;
  bool held() const { return held_ && held_(); }

  std::function<void()> onWake_;
  std::function<bool()> held_;
  std::function<bool()> lostForGood_;
  TypedKeys typed_;
  bool inputEnded_ = false;
};

}  // namespace tavir::platform
