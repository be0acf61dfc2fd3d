// The built program on a pseudo-terminal whose keyboard side can give no key:
// the run ends as a hang-up does, and gives the terminal back first, exactly
// as at every ending signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/terminal_give_back.h"
#include "support/pseudo_terminal.h"

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;
using platform::testing::sameSettings;

// What reaches the master until `text` has come, or `timeout` has passed.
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

// As `tavir 0>"$(tty)"` in a shell: standard input is the terminal, opened
// for writing only, so the keyboard's read fails once a key is typed.
TEST(HangUpRun, AKeyboardThatCannotBeReadGivesTheTerminalBackAndEndsBySighup) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const winsize size{25, 80, 0, 0};
  ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &size), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &before), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();
    const int display = ::open(pty.slavePath().c_str(), O_RDWR);
    const int keyboard = ::open(pty.slavePath().c_str(), O_WRONLY);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (display < 0 || keyboard < 0 || quiet < 0 || ::ioctl(display, TIOCSCTTY, 0) != 0) ::_exit(120);
    ::dup2(keyboard, 0);
    ::dup2(display, 1);
    ::dup2(quiet, 2);
    char* const arguments[] = {const_cast<char*>(TAVIR_BINARY), nullptr};
    char* const environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("TERM=xterm-256color"),
                                 const_cast<char*>("HOME=/tmp"), nullptr};
    ::execve(TAVIR_BINARY, arguments, environment);
    ::_exit(121);
  }
  const std::string drawn = readUntil(pty.master(), "Continue (Y/n)? ", std::chrono::seconds(10));
  ASSERT_NE(drawn.find("Continue (Y/n)? "), std::string::npos) << drawn;
  termios raw{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &raw), 0);
  EXPECT_EQ(raw.c_lflag & ICANON, 0u) << "the run had taken raw mode";

  ASSERT_EQ(::write(pty.master(), "y", 1), 1);
  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(child, &status, WNOHANG) == 0; ++i) ::usleep(10000);
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the run did not end";
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(sameSettings(after, before));
  // The give-back is the last that reached the terminal.
  EXPECT_EQ(pty.drain(), std::string(platform::terminalEmergencyGiveBackSequence));
}

}  // namespace
}  // namespace tavir::app
