#include "platform/terminal_give_back.h"

#include <string>

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

// The bytes themselves: the session and renderer tests compare against the
// constants, so only this shows a change to them.
TEST(TerminalGiveBack, TheSequencesAreExactlyTheseBytes) {
  const std::string giveBack =
      "\x1b"
      "7"
      "\x1b[r"
      "\x1b"
      "8"
      "\x1b[0m"
      "\x1b[?7h"
      "\x1b[0 q"
      "\x1b[?25h";
  EXPECT_EQ(std::string(terminalGiveBackSequence), giveBack);
  EXPECT_EQ(std::string(terminalEmergencyGiveBackSequence), "\x18" + giveBack);
}

}  // namespace
}  // namespace tavir::platform
