/*
 * Runs the built program on the slave side of a pseudo-terminal while the test acts as the user on
 * the master side. startToFirstQuestion sets the window and saves the terminal's settings before
 * the fork, then reads the master until the opening question shows; waitForEnd reaps the child
 * later. The caller owns both the terminal pair and the pid.
 */
#include "support/pty_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavir::testing {

std::string readUntil(int fd, const std::string& text, std::chrono::milliseconds timeout) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (got.find(text) == std::string::npos) {
    // Recomputed each round, so the timeout bounds the whole call, not each wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

pid_t startOnTerminal(const platform::testing::PseudoTerminal& pty, Keyboard keyboard) {
  // Only async-signal-safe calls after the fork: everything the child needs
  // is ready before it.
  const char* const path = pty.slavePath().c_str();
  char* const arguments[] = {const_cast<char*>(TAVIR_BINARY), nullptr};
  char* const environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("TERM=xterm-256color"),
                               const_cast<char*>("HOME=/tmp"), nullptr};
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::setsid();
  // The first terminal opened read-write becomes the controlling one.
  const int display = ::open(path, O_RDWR);
  const int keys = keyboard == Keyboard::writeOnly ? ::open(path, O_WRONLY) : display;
  const int quiet = ::open("/dev/null", O_WRONLY);
  // Status 120 tells a failed setup from 121, a failed exec.
  if (display < 0 || keys < 0 || quiet < 0 || ::ioctl(display, TIOCSCTTY, 0) != 0) ::_exit(120);
  ::dup2(keys, 0);
  ::dup2(display, 1);
  ::dup2(quiet, 2);
  ::execve(TAVIR_BINARY, arguments, environment);
  ::_exit(121);
}

void startToFirstQuestion(const platform::testing::PseudoTerminal& pty, Keyboard keyboard, pid_t& child,
                          termios& before) {
  ASSERT_TRUE(pty.ok());
  // Rows come first. The size is set before the fork, so the program finds it at its start.
  const winsize size{25, 80, 0, 0};
  ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &size), 0);
  ASSERT_EQ(::tcgetattr(pty.slave(), &before), 0);
  child = startOnTerminal(pty, keyboard);
  ASSERT_GE(child, 0);
  const std::string drawn = readUntil(pty.master(), "Continue (Y/n)? ", std::chrono::seconds(10));
  ASSERT_NE(drawn.find("Continue (Y/n)? "), std::string::npos) << drawn;
}

bool waitForEnd(pid_t child, int& status) {
  // 500 rounds of 10 ms make the five seconds. When this loop has already reaped the child, the
  // waitpid below returns -1, not 0, which also counts as ended, and status keeps the first
  // result.
  for (int i = 0; i < 500 && ::waitpid(child, &status, WNOHANG) == 0; ++i) ::usleep(10000);
  if (::waitpid(child, &status, WNOHANG) != 0) return true;
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

}  // namespace tavir::testing
