/*
 * Checks that LinuxSystemControl can switch the break signals off and give back the handlers that
 * were there before, and that its pause is not cut short.
 */
#include "platform/linux/linux_system_control.h"

#include <signal.h>

#include <chrono>

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

// Returns the handler now set for a signal; the null new action makes sigaction only report.
void (*dispositionOf(int signal))(int) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

int interruptsSeen = 0;
extern "C" void countInterrupt(int) { ++interruptsSeen; }

TEST(LinuxSystemControl, BreakIsInertUntilGivenBack) {
  struct sigaction counting {
  }, saved{};
  counting.sa_handler = countInterrupt;
  ::sigaction(SIGINT, &counting, &saved);
  interruptsSeen = 0;
  {
    LinuxSystemControl system;
    system.makeBreakInert();
    EXPECT_EQ(dispositionOf(SIGQUIT), SIG_IGN);
    ::raise(SIGINT);
    EXPECT_EQ(interruptsSeen, 0);
    system.restoreBreak();
    ::raise(SIGINT);
    EXPECT_EQ(interruptsSeen, 1);
    EXPECT_NE(dispositionOf(SIGQUIT), SIG_IGN);
    system.makeBreakInert();  // the destructor gives it back as well
  }
  // The handler found at the start is back, though the object went while break was inert.
  EXPECT_EQ(dispositionOf(SIGINT), countInterrupt);
  ::sigaction(SIGINT, &saved, nullptr);
}

TEST(LinuxSystemControl, PauseWaitsAtLeastTheLengthAsked) {
  LinuxSystemControl system;
  const auto before = std::chrono::steady_clock::now();
  system.pause(std::chrono::milliseconds(30));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace tavir::platform
