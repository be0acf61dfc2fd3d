#pragma once

#include <string_view>

namespace tavir::platform {

// The give-back for an end the program did not plan (a signal, a bug): it
// may cut into an escape sequence being written, so it starts with CAN,
// which makes the terminal drop a half-received sequence. After the CAN,
// what the terminal needs to be usable by the shell again: full-screen
// scroll region, default attributes, autowrap on, the cursor shown in its
// default shape. Resetting the scroll region homes the cursor on most
// terminals, so it is done between a cursor save and restore: the cursor
// stays where the output stopped. Nothing is cleared; the drawing stays
// after the run.
// One literal for each piece the comment names, in order.
// clang-format off
inline constexpr std::string_view terminalEmergencyGiveBackSequence =
    "\x18" "\x1b" "7" "\x1b[r" "\x1b" "8" "\x1b[0m" "\x1b[?7h" "\x1b[0 q" "\x1b[?25h";
// clang-format on

// The give-back of a planned end: the same bytes without the CAN, a view
// into the one string, so that each end still sends its give-back in one
// write.
inline constexpr std::string_view terminalGiveBackSequence = terminalEmergencyGiveBackSequence.substr(1);
static_assert(terminalEmergencyGiveBackSequence.front() == '\x18');

}  // namespace tavir::platform
