// The built program on a pseudo-terminal whose keyboard side can give no key:
// the run ends as a hang-up does, and gives the terminal back first, exactly
// as at every ending signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/terminal_give_back.h"
#include "support/pseudo_terminal.h"
#include "support/pty_program.h"

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;
using platform::testing::sameSettings;

// As `tavir 0>"$(tty)"` in a shell: standard input is the terminal, opened
// for writing only, so the keyboard's read fails once a key is typed.
TEST(HangUpRun, AKeyboardThatCannotBeReadGivesTheTerminalBackAndEndsBySighup) {
  PseudoTerminal pty;
  pid_t child = -1;
  termios before{};
  ASSERT_NO_FATAL_FAILURE(testing::startToFirstQuestion(pty, testing::Keyboard::writeOnly, child, before));
  termios raw{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &raw), 0);
  EXPECT_EQ(raw.c_lflag & ICANON, 0u) << "the run had taken raw mode";

  ASSERT_EQ(::write(pty.master(), "y", 1), 1);
  int status = 0;
  if (!testing::waitForEnd(child, status)) FAIL() << "the run did not end";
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
