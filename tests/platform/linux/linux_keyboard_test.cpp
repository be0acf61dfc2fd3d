#include "platform/linux/linux_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

#include "platform/key_decoder.h"

namespace tavir::platform {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

KeyEvent ext(std::uint8_t scanCode) { return KeyEvent::extended(scanCode); }
KeyEvent chr(std::uint8_t code) { return KeyEvent::character(code); }

milliseconds since(Clock::time_point start) { return std::chrono::duration_cast<milliseconds>(Clock::now() - start); }

// A pseudo-terminal in raw mode: the test types on the master side, the
// keyboard reads the slave side as it would a real terminal.
class LinuxKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(slave_, &mode), 0);
    ::cfmakeraw(&mode);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &mode), 0);
  }

  void TearDown() override {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  // Types bytes and waits until the slave side holds them, since the pty
  // passes them on asynchronously.
  void type(std::string_view bytes) {
    const int before = queued();
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    const Clock::time_point start = Clock::now();
    while (queued() < before + static_cast<int>(bytes.size())) {
      ASSERT_LT(since(start), milliseconds{2000}) << "typed bytes never reached the terminal";
      std::this_thread::sleep_for(milliseconds{1});
    }
  }

  int queued() const {
    int count = 0;
    EXPECT_EQ(::ioctl(slave_, FIONREAD, &count), 0);
    return count;
  }

  void hangUp() {
    ::close(master_);
    master_ = -1;
  }

  // The keyboard on the slave side.
  LinuxKeyboard makeKeyboard() { return LinuxKeyboard(slave_); }

  int master_ = -1;
  int slave_ = -1;
};

TEST_F(LinuxKeyboardTest, KeysComeInTheOrderTyped) {
  LinuxKeyboard keyboard = makeKeyboard();
  type(
      "a\x1b[A\x1bOP\x7f\xc3\xa9\x03\x1b[1;5D"
      "b");
  const KeyEvent expected[] = {chr('a'), ext(scan::up), ext(scan::f1),       chr(8),
                               chr(130), chr(3),        ext(scan::ctrlLeft), chr('b')};
  // Both ways of taking keys draw on the same queue.
  std::optional<KeyEvent> first = keyboard.takeReadyKey();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, expected[0]);
  for (std::size_t i = 1; i < std::size(expected); ++i) {
    const KeyEvent key = i % 2 == 0 ? keyboard.waitKey() : keyboard.takeReadyKey().value_or(KeyEvent{});
    EXPECT_EQ(key, expected[i]) << i;
  }
  EXPECT_EQ(keyboard.takeReadyKey(), std::nullopt);
}

TEST_F(LinuxKeyboardTest, EscapeAloneResolvesAfterTheTimeoutAndKeepsTheNextKey) {
  LinuxKeyboard keyboard = makeKeyboard();
  type("\x1b");
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(keyboard.waitKey(), chr(27));
  EXPECT_GE(since(start), escapeTimeout);
  type("x");
  EXPECT_EQ(keyboard.waitKey(), chr('x'));

  // The same for a caller that polls.
  type("\x1b");
  std::optional<KeyEvent> key;
  int polls = 0;
  while (!(key = keyboard.takeReadyKey())) ++polls;
  EXPECT_EQ(*key, chr(27));
  EXPECT_GE(polls, 1);
  type("y");
  EXPECT_EQ(keyboard.waitKey(), chr('y'));
}

TEST_F(LinuxKeyboardTest, EscapeTypedJustBeforeAnotherKeyStandsAlone) {
  LinuxKeyboard keyboard = makeKeyboard();
  type("\x1b\x1b[B\x1b\x0d");
  EXPECT_EQ(keyboard.waitKey(), chr(27));
  EXPECT_EQ(keyboard.waitKey(), ext(scan::down));
  EXPECT_EQ(keyboard.waitKey(), chr(27));
  EXPECT_EQ(keyboard.waitKey(), chr(13));
}

TEST_F(LinuxKeyboardTest, SequenceSplitAcrossReadsIsJoined) {
  LinuxKeyboard keyboard = makeKeyboard();
  // The whole sequence must arrive within the escape timeout.
  type("\x1b[1");
  EXPECT_EQ(keyboard.takeReadyKey(), std::nullopt);  // read, but not a key yet
  type(";5C\xe2\x96");
  EXPECT_EQ(keyboard.waitKey(), ext(scan::ctrlRight));
  EXPECT_EQ(keyboard.takeReadyKey(), std::nullopt);
  type("\x91");
  EXPECT_EQ(keyboard.waitKey(), chr(176));
}

TEST_F(LinuxKeyboardTest, IdleReadyTestAnswersNoAtOnce) {
  LinuxKeyboard keyboard = makeKeyboard();
  const Clock::time_point start = Clock::now();
  for (int round = 0; round < 100; ++round) EXPECT_EQ(keyboard.takeReadyKey(), std::nullopt);
  // A waiting ready test would take 100 times its wait.
  EXPECT_LT(since(start), milliseconds{100});
}

TEST_F(LinuxKeyboardTest, ReadyTestAnswersAKeyTypedDuringItsWait) {
  LinuxKeyboard keyboard = makeKeyboard();
  std::thread typist([this] {
    std::this_thread::sleep_for(milliseconds{3});
    ASSERT_EQ(::write(master_, "k", 1), 1);
  });
  std::optional<KeyEvent> key;
  const Clock::time_point start = Clock::now();
  while (!key && since(start) < milliseconds{1000}) key = keyboard.takeReadyKey();
  typist.join();
  EXPECT_EQ(key, chr('k'));
}

TEST_F(LinuxKeyboardTest, DiscardDropsDecodedKeysPendingBytesAndTheTerminalQueue) {
  LinuxKeyboard keyboard = makeKeyboard();
  type("abc");
  EXPECT_EQ(keyboard.takeReadyKey(), chr('a'));  // "b" and "c" are decoded and waiting
  type("de\x1b[");                               // still in the terminal's queue
  keyboard.discardWaiting();
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(keyboard.takeReadyKey(), std::nullopt);
  type("z");
  EXPECT_EQ(keyboard.waitKey(), chr('z'));

  // A sequence read in part is dropped too: what follows is not its end.
  type("\x1b[");
  EXPECT_EQ(keyboard.takeReadyKey(), std::nullopt);
  keyboard.discardWaiting();
  type("A");
  EXPECT_EQ(keyboard.waitKey(), chr('A'));
}

TEST_F(LinuxKeyboardTest, InputWithoutAGlyphArrivesAsTheUnknownKey) {
  LinuxKeyboard keyboard = makeKeyboard();
  type(
      "\xe2\x82\xac\xff"
      "k");  // a euro sign, a byte that is never UTF-8, then k
  EXPECT_EQ(keyboard.waitKey(), ext(scan::unknownSequence));
  EXPECT_EQ(keyboard.waitKey(), ext(scan::unknownSequence));
  EXPECT_EQ(keyboard.waitKey(), chr('k'));
}

TEST_F(LinuxKeyboardTest, SignalDuringTheWaitDoesNotLoseTheKey) {
  LinuxKeyboard keyboard = makeKeyboard();
  struct sigaction interrupt {};
  interrupt.sa_handler = [](int) {};
  sigemptyset(&interrupt.sa_mask);
  interrupt.sa_flags = 0;  // no restart: poll fails with EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &previous), 0);
  const pthread_t waiter = ::pthread_self();
  std::thread typist([this, waiter] {
    std::this_thread::sleep_for(milliseconds{20});
    ::pthread_kill(waiter, SIGUSR1);
    std::this_thread::sleep_for(milliseconds{20});
    ::pthread_kill(waiter, SIGUSR1);
    std::this_thread::sleep_for(milliseconds{20});
    ASSERT_EQ(::write(master_, "q", 1), 1);
  });
  const KeyEvent key = keyboard.waitKey();
  typist.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(key, chr('q'));
}

TEST_F(LinuxKeyboardTest, AWakeDuringTheWaitIsServedAndTheWaitGoesOn) {
  int wake[2];
  ASSERT_EQ(::pipe2(wake, O_CLOEXEC | O_NONBLOCK), 0);
  int wakes = 0;
  // As the terminal session's takeEvents, the wake empties the pipe.
  LinuxKeyboard keyboard(slave_, wake[0], [&] {
    char bytes[8];
    while (::read(wake[0], bytes, sizeof bytes) > 0) {
    }
    ++wakes;
  });
  type("\x1b");  // a lone Esc still gets its deadline across a wake
  std::thread resizer([&] {
    std::this_thread::sleep_for(milliseconds{10});
    ASSERT_EQ(::write(wake[1], "ww", 2), 2);
  });
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(keyboard.waitKey(), chr(27));
  EXPECT_GE(since(start), escapeTimeout);
  resizer.join();
  EXPECT_EQ(wakes, 1);  // both bytes taken by one wake

  std::thread typist([&] {
    std::this_thread::sleep_for(milliseconds{20});
    ASSERT_EQ(::write(wake[1], "w", 1), 1);
    std::this_thread::sleep_for(milliseconds{20});
    ASSERT_EQ(::write(master_, "ab", 2), 2);
  });
  EXPECT_EQ(keyboard.waitKey(), chr('a'));
  EXPECT_EQ(keyboard.waitKey(), chr('b'));
  typist.join();
  EXPECT_EQ(wakes, 2);
  ::close(wake[0]);
  ::close(wake[1]);
}

TEST_F(LinuxKeyboardTest, HeldKeysStayInOrderUntilAWakeEndsTheHold) {
  int wake[2];
  ASSERT_EQ(::pipe2(wake, O_CLOEXEC | O_NONBLOCK), 0);
  // The screen comes back at the second wake.
  std::atomic<int> wakes = 0;
  LinuxKeyboard keyboard(
      slave_, wake[0],
      [&] {
        char bytes[8];
        while (::read(wake[0], bytes, sizeof bytes) > 0) {
        }
        ++wakes;
      },
      [&] { return wakes < 2; });
  type("ab");
  EXPECT_EQ(keyboard.takeReadyKey(), std::nullopt);
  EXPECT_EQ(queued(), 2);  // still in the terminal's queue
  std::thread resizer([&] {
    for (int i = 0; i < 2; ++i) {
      std::this_thread::sleep_for(milliseconds{20});
      ASSERT_EQ(::write(wake[1], "w", 1), 1);
    }
  });
  EXPECT_EQ(keyboard.waitKey(), chr('a'));
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(keyboard.takeReadyKey(), chr('b'));
  resizer.join();
  ::close(wake[0]);
  ::close(wake[1]);
}

TEST_F(LinuxKeyboardTest, HangUpEndsTheRunAfterTheKeysAlreadyTyped) {
  type("q\x1b[");
  hangUp();
  EXPECT_EXIT(
      {
        LinuxKeyboard keyboard = makeKeyboard();
        // What was typed before the hang-up still arrives, the cut-off
        // sequence resolved at once.
        if (keyboard.waitKey() != chr('q')) std::_Exit(1);
        if (keyboard.waitKey() != chr(27)) std::_Exit(2);
        if (keyboard.waitKey() != chr('[')) std::_Exit(3);
        keyboard.waitKey();
        std::_Exit(4);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

TEST_F(LinuxKeyboardTest, HangUpEndsAPollingLoop) {
  hangUp();
  EXPECT_EXIT(
      {
        LinuxKeyboard keyboard = makeKeyboard();
        for (int i = 0; i < 1000; ++i) keyboard.takeReadyKey();
        std::_Exit(4);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

TEST_F(LinuxKeyboardTest, HangUpEndsTheRunEvenWhereSighupIsIgnored) {
  hangUp();
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        LinuxKeyboard keyboard = makeKeyboard();
        keyboard.waitKey();
        std::_Exit(4);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

}  // namespace
}  // namespace tavir::platform
