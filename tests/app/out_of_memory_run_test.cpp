// The built program out of address space: a window grown far past what the
// run may map ends it with the program's own fatal report of error 7, the
// key prompt and the closing sequence, and status 255, never with the C++
// runtime's abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/emulated_target.h"
#include "support/pseudo_terminal.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAVIR_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIR_TEST_ADDRESS_SANITIZER 1
#endif
#endif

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

// The address space the process holds now, in bytes (0 if unknown).
rlim_t addressSpaceOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
  return 0;
}

TEST(OutOfMemoryRun, IsReportedAsError7WithTheClosingSequenceAndStatus255) {
#ifdef TAVIR_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit leaves";
#endif
  if (testing::underEmulator)
    GTEST_SKIP() << "under qemu-user the limit holds the emulator, which maps the program's memory in ways of its own";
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

  // Half a megabyte more than it holds now; a screen of 60000 rows needs
  // several.
  const rlim_t held = addressSpaceOf(child);
  ASSERT_GT(held, 0u);
  const rlimit limit{held + (rlim_t{1} << 19), held + (rlim_t{1} << 19)};
  ASSERT_EQ(::prlimit(child, RLIMIT_AS, &limit, nullptr), 0);
  size.ws_row = 60000;
  ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &size), 0);

  const std::string report = readUntil(pty.master(), "Press any key to return to system", std::chrono::seconds(10));
  EXPECT_NE(report.find("Out of memory in module TAVIR    at address "), std::string::npos) << report;
  ASSERT_NE(report.find("Press any key to return to system"), std::string::npos) << report;
  // Keys typed during the pause before the key wait are discarded.
  ::usleep(500000);
  ASSERT_EQ(::write(pty.master(), "x", 1), 1);

  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(child, &status, WNOHANG) == 0; ++i) ::usleep(10000);
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the run did not end";
  }
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(sameSettings(after, before));
}

}  // namespace
}  // namespace tavir::app
