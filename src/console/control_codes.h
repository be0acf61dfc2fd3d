#pragma once

#include <cstdint>

namespace tavir::console {

// Character codes of keys, named after the key that gives them.
namespace keyCode {
// The character code of keys that have none: the extended keys and the break
// key. A byte 0 read from redirected standard input is a key of its own.
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t ctrlB = 2;
inline constexpr std::uint8_t ctrlC = 3;
inline constexpr std::uint8_t ctrlE = 5;
inline constexpr std::uint8_t ctrlF = 6;
inline constexpr std::uint8_t ctrlG = 7;
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t ctrlJ = 10;  // also Ctrl-Enter
inline constexpr std::uint8_t ctrlK = 11;
inline constexpr std::uint8_t ctrlL = 12;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t ctrlN = 14;
inline constexpr std::uint8_t ctrlR = 18;
inline constexpr std::uint8_t ctrlT = 20;
inline constexpr std::uint8_t ctrlU = 21;
inline constexpr std::uint8_t esc = 27;
inline constexpr std::uint8_t ctrlBackslash = 28;
inline constexpr std::uint8_t ctrlRightBracket = 29;
inline constexpr std::uint8_t ctrlCaret = 30;
inline constexpr std::uint8_t ctrlUnderscore = 31;
}  // namespace keyCode

// The codes that act on the screen when written, instead of showing a glyph.
namespace controlCode {
inline constexpr std::uint8_t bell = 7;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t lineFeed = 10;
inline constexpr std::uint8_t home = 11;   // row 1, column 1 of the text view
inline constexpr std::uint8_t clear = 12;  // the text view blanked
inline constexpr std::uint8_t carriageReturn = 13;
inline constexpr std::uint8_t cursorRight = 28;
inline constexpr std::uint8_t cursorLeft = 29;
inline constexpr std::uint8_t cursorUp = 30;
inline constexpr std::uint8_t cursorDown = 31;
}  // namespace controlCode

}  // namespace tavir::console
