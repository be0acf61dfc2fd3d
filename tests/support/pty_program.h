#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "support/pseudo_terminal.h"

namespace tavir::testing {

// What comes out of `fd` until `text` has come, or `timeout` has passed.
std::string readUntil(int fd, const std::string& text, std::chrono::milliseconds timeout);

// How the started program's standard input reaches the terminal.
enum class Keyboard {
  readWrite,
  // As `tavir 0>"$(tty)"`: the keyboard's read fails once a key is typed.
  writeOnly,
};

// Starts the built program in a session of its own whose controlling
// terminal is the slave side of `pty`: standard input and output on it,
// standard error to /dev/null, and a fixed environment (the terminal type
// xterm-256color), so the user's own settings cannot change the run. The
// child's pid, or -1 when it could not be forked.
pid_t startOnTerminal(const platform::testing::PseudoTerminal& pty, Keyboard keyboard = Keyboard::readWrite);

// Starts the built program as startOnTerminal does, on a window of 80x25,
// and reads until its first question has come; `before` gets the
// terminal's settings from before the start. Fails the test (fatally) when
// either does not happen: call it through ASSERT_NO_FATAL_FAILURE.
void startToFirstQuestion(const platform::testing::PseudoTerminal& pty, Keyboard keyboard, pid_t& child,
                          termios& before);

// Waits up to five seconds for `child` to end, and writes its wait status
// to `status`. A child still running then is killed and reaped, and the
// answer is false.
bool waitForEnd(pid_t child, int& status);

}  // namespace tavir::testing
