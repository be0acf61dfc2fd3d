// The built program on a pseudo-terminal whose reader has stopped reading,
// as a frozen terminal or a stalled remote link does: the run's drawing
// blocks, and an ending signal still ends it at once, with its own status
// and the terminal settings given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;
using platform::testing::sameSettings;

std::string readUntil(int master, const std::string& text, std::chrono::milliseconds timeout) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (got.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[4096];
    const ssize_t n = ::read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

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
  ASSERT_TRUE(pty.ok());
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &size), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &before), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();
    const int tty = ::open(pty.slavePath().c_str(), O_RDWR);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (tty < 0 || quiet < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(120);
    ::dup2(tty, 0);
    ::dup2(tty, 1);
    ::dup2(quiet, 2);
    char* const arguments[] = {const_cast<char*>(TAVIR_BINARY), nullptr};
    char* const environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("TERM=xterm-256color"),
                                 const_cast<char*>("HOME=/tmp"), nullptr};
    ::execve(TAVIR_BINARY, arguments, environment);
    ::_exit(121);
  }
  const std::string drawn = readUntil(pty.master(), "Continue (Y/n)? ", std::chrono::seconds(10));
  ASSERT_NE(drawn.find("Continue (Y/n)? "), std::string::npos) << drawn;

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
  for (int i = 0; i < 500 && ::waitpid(child, &status, WNOHANG) == 0; ++i) ::usleep(10000);
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the run did not end";
  }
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
