#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/key_event.h"

namespace tavir::platform {

// How long bytes that could still grow into a longer key (a lone Esc, the
// start of an escape sequence, part of a UTF-8 character) wait for the rest.
inline constexpr std::chrono::milliseconds escapeTimeout{50};

// An unfinished sequence this long is no key: it becomes the unknown key
// instead of being held for more, so the bytes held stay few however fast
// they come.
inline constexpr std::size_t longestHeldSequence = 32;

// The outcome of decoding the front of the terminal's input.
struct KeyDecode {
  enum class Kind {
    key,       // `key` was decoded from the first `consumed` bytes
    needMore,  // the bytes may be the start of a key: wait for more bytes,
               // or until escapeTimeout has passed since the first of them
  };
  Kind kind = Kind::needMore;
  KeyEvent key{};
  std::size_t consumed = 0;
};

// Decodes the first key of `pending`, the bytes received and not yet
// decoded; `sinceFirstByte` is the time since the first of them arrived.
// Terminal sequences (xterm, VT220, rxvt, Linux console) become the PC's
// extended keys; typed UTF-8 becomes the PC character with that glyph. A
// character with no PC glyph (a euro sign, an emoji) and each byte that is
// not valid UTF-8 become the unknown extended key, as an unknown sequence
// does: the input is never lost without a trace.
// Once escapeTimeout has passed, the answer for non-empty input is never
// needMore, and a key always consumes at least one byte.
KeyDecode decodeKey(std::string_view pending, std::chrono::milliseconds sinceFirstByte);

// A terminal's answer to the cursor position request (ESC [ 6 n): ESC [
// row ; column R. Only an awaited answer is one: the same bytes are a key
// otherwise (Shift-F3 is ESC [ 1 ; 2 R in xterm).
struct CursorReportDecode {
  enum class Kind {
    none,      // the bytes do not start with a report
    needMore,  // they may still become one
    report,    // the first `consumed` bytes are one
  };
  Kind kind = Kind::none;
  int row = 0;
  int column = 0;
  std::size_t consumed = 0;
};
CursorReportDecode decodeCursorReport(std::string_view pending);

// A terminal's answer to the secondary device attributes request (ESC [ >
// c): ESC [ > numbers separated by ';' c, the first number its kind. No key
// starts so; it is taken only while awaited all the same.
struct DeviceAttributesDecode {
  using Kind = CursorReportDecode::Kind;
  Kind kind = Kind::none;
  std::vector<int> numbers;
  std::size_t consumed = 0;
};
DeviceAttributesDecode decodeSecondaryDeviceAttributes(std::string_view pending);

}  // namespace tavir::platform
