#pragma once

#include <cstdint>

namespace tavir::platform {

// One key as a PC keyboard delivers it: a character code, and the scan code
// that tells keys without a character apart (arrows, function keys, ...).
struct KeyEvent {
  std::uint8_t characterCode = 0;
  std::uint8_t scanCode = 0;

  bool isBreak() const { return characterCode == 0 && scanCode == 0; }

  static constexpr KeyEvent character(std::uint8_t code) { return KeyEvent{code, 0}; }
  static constexpr KeyEvent extended(std::uint8_t scan) { return KeyEvent{0, scan}; }

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// PC scan codes of the extended keys the terminal can deliver.
namespace scan {
// Ctrl-@ (Ctrl-Space): character code 0 like the break key, told apart by
// its scan code.
inline constexpr std::uint8_t ctrlAt = 3;
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t f1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t ctrlLeft = 115;
inline constexpr std::uint8_t ctrlRight = 116;
inline constexpr std::uint8_t ctrlEnd = 117;
inline constexpr std::uint8_t ctrlPageDown = 118;
inline constexpr std::uint8_t ctrlHome = 119;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
// Alt with a letter: the scan code of the letter's key (Alt-Q 16 ... Alt-M 50).
// A terminal sequence the decoder does not know, a typed character with no PC
// glyph and a byte that is not UTF-8 each become this extended key.
inline constexpr std::uint8_t unknownSequence = 255;
}  // namespace scan

}  // namespace tavir::platform
