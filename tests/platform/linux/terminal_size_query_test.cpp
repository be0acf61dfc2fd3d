/*
 * Checks that a window size set on the master of a pseudo terminal is read back through its slave,
 * and that a pipe yields no size.
 */
#include "platform/linux/terminal_size_query.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/pseudo_terminal.h"

namespace tavir::platform {
namespace {

TEST(TerminalSize, ReadsTheWindowSizeOfATerminalOnly) {
  testing::PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  winsize size{};
  size.ws_col = 132;
  size.ws_row = 43;
  ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &size), 0);
  const auto got = terminalSize(pty.slave());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->columns, 132);
  EXPECT_EQ(got->rows, 43);

  // A pipe end is an open, valid descriptor, so the empty result comes from its not being a
  // terminal.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(terminalSize(fds[1]).has_value());
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace tavir::platform
