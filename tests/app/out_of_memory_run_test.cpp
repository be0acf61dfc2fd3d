// The built program out of address space: a window grown far past what the
// run may map ends it with the program's own fatal report of error 7, the
// key prompt and the closing sequence, and status 255, never with the C++
// runtime's abort.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "support/emulated_target.h"
#include "support/pseudo_terminal.h"
#include "support/pty_program.h"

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
  pid_t child = -1;
  termios before{};
  ASSERT_NO_FATAL_FAILURE(testing::startToFirstQuestion(pty, testing::Keyboard::readWrite, child, before));
  winsize size{25, 80, 0, 0};  // the window it was started on

  // Half a megabyte more than it holds now; a screen of 60000 rows needs
  // several.
  const rlim_t held = addressSpaceOf(child);
  ASSERT_GT(held, 0u);
  const rlimit limit{held + (rlim_t{1} << 19), held + (rlim_t{1} << 19)};
  ASSERT_EQ(::prlimit(child, RLIMIT_AS, &limit, nullptr), 0);
  size.ws_row = 60000;
  ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &size), 0);

  const std::string report =
      testing::readUntil(pty.master(), "Press any key to return to system", std::chrono::seconds(10));
  EXPECT_NE(report.find("Out of memory in module TAVIR    at address "), std::string::npos) << report;
  ASSERT_NE(report.find("Press any key to return to system"), std::string::npos) << report;
  // Keys typed during the pause before the key wait are discarded.
  ::usleep(500000);
  ASSERT_EQ(::write(pty.master(), "x", 1), 1);

  int status = 0;
  if (!testing::waitForEnd(child, status)) FAIL() << "the run did not end";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(sameSettings(after, before));
}

// The reserve the report of memory that ran out is made with: an anonymous
// mapping of its own, held from the start, of which the allocator's word at
// its head is the only page ever resident.
TEST(OutOfMemoryRun, HoldsAMegabyteInReserveThatItNeverWrites) {
#ifdef TAVIR_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer's allocator keeps memory its own way";
#endif
  if (testing::underEmulator) GTEST_SKIP() << "under qemu-user the mappings are the emulator's";
  PseudoTerminal pty;
  pid_t child = -1;
  termios before{};
  ASSERT_NO_FATAL_FAILURE(testing::startToFirstQuestion(pty, testing::Keyboard::readWrite, child, before));

  // Each mapping without a name, with its size and resident set in kB.
  std::ifstream smaps("/proc/" + std::to_string(child) + "/smaps");
  bool named = true;
  long size = 0;
  int reserves = 0;
  for (std::string line; std::getline(smaps, line);) {
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first)) continue;
    if (first.back() != ':') {
      // "start-end perms offset dev inode [path]": five fields without a path.
      int count = 1;
      for (std::string field; fields >> field;) ++count;
      named = count > 5;
    } else if (first == "Size:") {
      size = std::stol(line.substr(5));
    } else if (first == "Rss:" && !named && size >= 1024) {
      ++reserves;
      EXPECT_LE(std::stol(line.substr(4)), 4) << "of a mapping of " << size << " kB";
    }
  }
  EXPECT_EQ(reserves, 1);

  ASSERT_EQ(::write(pty.master(), "n\r", 2), 2);
  int status = 0;
  if (!testing::waitForEnd(child, status)) FAIL() << "the run did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace tavir::app
