// The built program on a pseudo-terminal whose reader has stopped reading,
// as a frozen terminal or a stalled remote link does: the run's drawing
// blocks, and an ending signal still ends it at once, with its own status
// and the terminal settings given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/pseudo_terminal.h"
#include "support/pty_program.h"

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;
using platform::testing::sameSettings;

// The kernel's word for where the process sleeps: a terminal's write waits
// for room in wait_woken (n_tty_write on older kernels); the run's key wait
// sleeps in poll, never there.
std::string sleepsIn(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/wchan");
  std::string word;
  std::getline(file, word);
  return word;
}

class StalledTerminal : public ::testing::TestWithParam<int> {};

TEST_P(StalledTerminal, AnEndingSignalEndsTheRunAtOnceWithItsStatus) {
  const int signal = GetParam();
  PseudoTerminal pty;
  pid_t child = -1;
  termios before{};
  ASSERT_NO_FATAL_FAILURE(testing::startToFirstQuestion(pty, testing::Keyboard::readWrite, child, before));
  winsize size{25, 80, 0, 0};  // the window it was started on

  // From now on nothing is read: tall windows make repaints far larger than
  // what the terminal holds, until the run's write waits for room.
  bool blocked = false;
  for (int i = 0; i < 200 && !blocked; ++i) {
    size.ws_row = static_cast<unsigned short>(i % 2 == 0 ? 3000 : 2999);
    ::ioctl(pty.master(), TIOCSWINSZ, &size);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    blocked = sleepsIn(child) == "wait_woken" || sleepsIn(child) == "n_tty_write";
  }
  ASSERT_TRUE(blocked) << "the run's write never waited: " << sleepsIn(child);

  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(child, signal), 0);
  int status = 0;
  if (!testing::waitForEnd(child, status)) FAIL() << "the run did not end";
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(3));
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), signal);
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(sameSettings(after, before));
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(::sigabbrev_np(info.param)); });

}  // namespace
}  // namespace tavir::app
