#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/cp437_glyphs.h"

namespace tavir::platform {
namespace {

using Kind = KeyDecode::Kind;

constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t del = 0x7F;
constexpr std::uint8_t backspace = 8;

KeyDecode decoded(KeyEvent key, std::size_t consumed) { return {Kind::key, key, consumed}; }
KeyDecode needMore() { return {Kind::needMore, KeyEvent{}, 0}; }
KeyDecode escapeAlone() { return decoded(KeyEvent::character(escape), 1); }
KeyDecode unknownKey(std::size_t consumed) { return decoded(KeyEvent::extended(scan::unknownSequence), consumed); }

std::uint8_t byteAt(std::string_view bytes, std::size_t index) { return static_cast<std::uint8_t>(bytes[index]); }

bool isFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool isParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool isAsciiLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Modifier bits of xterm's modifier parameter m, which is 1 + these bits.
constexpr unsigned shiftBit = 1;
constexpr unsigned altBit = 2;
constexpr unsigned ctrlBit = 4;
constexpr unsigned metaBit = 8;

// The scan codes a PC enhanced keyboard gives a key alone and with each
// modifier. Shift on the grey cursor keys gives the plain key, as on the PC.
struct PcKey {
  std::uint8_t plain;
  std::uint8_t withShift;
  std::uint8_t withCtrl;
  std::uint8_t withAlt;
};

constexpr PcKey upKey{scan::up, scan::up, 141, 152};
constexpr PcKey downKey{scan::down, scan::down, 145, 160};
constexpr PcKey leftKey{scan::left, scan::left, scan::ctrlLeft, 155};
constexpr PcKey rightKey{scan::right, scan::right, scan::ctrlRight, 157};
constexpr PcKey homeKey{scan::home, scan::home, scan::ctrlHome, 151};
constexpr PcKey endKey{scan::end, scan::end, scan::ctrlEnd, 159};
constexpr PcKey pageUpKey{scan::pageUp, scan::pageUp, 132, 153};
constexpr PcKey pageDownKey{scan::pageDown, scan::pageDown, scan::ctrlPageDown, 161};
constexpr PcKey insertKey{scan::insert, scan::insert, 146, 162};
constexpr PcKey deleteKey{scan::del, scan::del, 147, 163};

// F1..F10 run in blocks of ten: plain 59, Shift 84, Ctrl 94, Alt 104.
// F11 and F12 came later and sit apart.
constexpr std::array<PcKey, 12> functionKeys = [] {
  std::array<PcKey, 12> keys{};
  for (std::uint8_t i = 0; i < 10; ++i)
    keys[i] = PcKey{static_cast<std::uint8_t>(scan::f1 + i), static_cast<std::uint8_t>(84 + i),
                    static_cast<std::uint8_t>(94 + i), static_cast<std::uint8_t>(104 + i)};
  keys[10] = PcKey{scan::f11, 135, 137, 139};
  keys[11] = PcKey{scan::f12, 136, 138, 140};
  return keys;
}();

std::uint8_t scanWith(const PcKey& key, unsigned modifiers) {
  // The PC gives Alt precedence over Ctrl, and Ctrl over Shift; Meta is
  // the terminal's other Alt.
  if ((modifiers & (altBit | metaBit)) != 0) return key.withAlt;
  if ((modifiers & ctrlBit) != 0) return key.withCtrl;
  if ((modifiers & shiftBit) != 0) return key.withShift;
  return key.plain;
}

// The key a final letter names in both "ESC [" and "ESC O" forms.
const PcKey* keyOfFinalLetter(std::uint8_t final) {
  switch (final) {
    case 'A': return &upKey;
    case 'B': return &downKey;
    case 'C': return &rightKey;
    case 'D': return &leftKey;
    case 'H': return &homeKey;
    case 'F': return &endKey;
    case 'P': return &functionKeys[0];
    case 'Q': return &functionKeys[1];
    case 'R': return &functionKeys[2];
    case 'S': return &functionKeys[3];
    default: return nullptr;
  }
}

// The key of a VT220-style "ESC [ n ~"; 1/4 and 7/8 are Home/End in the
// VT220 and rxvt numberings alike.
const PcKey* keyOfNumber(int number) {
  switch (number) {
    case 1:
    case 7: return &homeKey;
    case 2: return &insertKey;
    case 3: return &deleteKey;
    case 4:
    case 8: return &endKey;
    case 5: return &pageUpKey;
    case 6: return &pageDownKey;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return &functionKeys[static_cast<std::size_t>(number - 11)];
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return &functionKeys[static_cast<std::size_t>(number - 12)];
    case 23: return &functionKeys[10];
    case 24: return &functionKeys[11];
    default: return nullptr;
  }
}

// "n;m" with either field possibly empty; at most two fields.
struct Parameters {
  std::optional<int> first;
  std::optional<int> second;
};

bool parseField(std::string_view text, std::optional<int>& value) {
  value.reset();
  if (text.empty()) return true;
  if (text.size() > 3) return false;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  value = number;
  return true;
}

std::optional<Parameters> parseParameters(std::string_view text) {
  Parameters parameters;
  const std::size_t semicolon = text.find(';');
  if (!parseField(text.substr(0, semicolon), parameters.first)) return std::nullopt;
  if (semicolon != std::string_view::npos && !parseField(text.substr(semicolon + 1), parameters.second))
    return std::nullopt;
  return parameters;
}

std::optional<unsigned> modifierBits(std::optional<int> parameter) {
  if (!parameter) return 0u;
  if (*parameter < 1 || *parameter > 16) return std::nullopt;
  return static_cast<unsigned>(*parameter - 1);
}

// The extended key of "ESC [ body final", if it is one this keyboard knows.
std::optional<std::uint8_t> csiScan(std::string_view body, std::uint8_t final) {
  const auto parameters = parseParameters(body);
  if (!parameters) return std::nullopt;
  const bool firstIsDefault = !parameters->first || *parameters->first == 1;
  switch (final) {
    case 'Z':
      if (!firstIsDefault) return std::nullopt;
      return scan::shiftTab;
    case '~':
    case '^':
    case '$':
    case '@': {
      const PcKey* key = parameters->first ? keyOfNumber(*parameters->first) : nullptr;
      if (key == nullptr) return std::nullopt;
      if (final == '~') {
        const auto modifiers = modifierBits(parameters->second);
        if (!modifiers) return std::nullopt;
        return scanWith(*key, *modifiers);
      }
      // rxvt says the modifier with the final byte.
      if (parameters->second) return std::nullopt;
      const unsigned modifiers = final == '^' ? ctrlBit : final == '$' ? shiftBit : ctrlBit | shiftBit;
      return scanWith(*key, modifiers);
    }
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Shift-arrows.
      if (!body.empty()) return std::nullopt;
      return scanWith(*keyOfFinalLetter(static_cast<std::uint8_t>(final - 'a' + 'A')), shiftBit);
    default: {
      const PcKey* key = keyOfFinalLetter(final);
      if (key == nullptr || !firstIsDefault) return std::nullopt;
      const auto modifiers = modifierBits(parameters->second);
      if (!modifiers) return std::nullopt;
      return scanWith(*key, *modifiers);
    }
  }
}

// The key of "ESC O body final", if it is one this keyboard knows.
std::optional<KeyEvent> ss3Key(std::string_view body, std::uint8_t final) {
  const auto parameters = parseParameters(body);
  if (!parameters) return std::nullopt;
  if (const PcKey* key = keyOfFinalLetter(final)) {
    // Older xterms put the modifier alone: "ESC O 5 D".
    std::optional<int> modifier = parameters->first;
    if (parameters->second) {
      if (parameters->first && *parameters->first != 1) return std::nullopt;
      modifier = parameters->second;
    }
    const auto modifiers = modifierBits(modifier);
    if (!modifiers) return std::nullopt;
    return KeyEvent::extended(scanWith(*key, *modifiers));
  }
  if (!body.empty()) return std::nullopt;
  if (final >= 'a' && final <= 'd')  // rxvt's Ctrl-arrows
    return KeyEvent::extended(scanWith(*keyOfFinalLetter(static_cast<std::uint8_t>(final - 'a' + 'A')), ctrlBit));
  // The numeric keypad in application mode.
  constexpr std::string_view keypadCharacters = "*+,-./0123456789";  // ESC O j .. ESC O y
  if (final >= 'j' && final <= 'y')
    return KeyEvent::character(static_cast<std::uint8_t>(keypadCharacters[final - 'j']));
  if (final == 'M') return KeyEvent::character(13);
  if (final == 'X') return KeyEvent::character('=');
  return std::nullopt;
}

// The letter keys of a PC keyboard row by row; a key's scan code follows
// from its place in its row.
std::uint8_t altLetterScan(std::uint8_t letter) {
  struct Row {
    std::string_view letters;
    std::uint8_t firstScan;
  };
  constexpr std::array<Row, 3> rows = {{{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}}};
  const char lower = static_cast<char>(letter | 0x20);
  for (const Row& row : rows)
    if (const std::size_t at = row.letters.find(lower); at != std::string_view::npos)
      return static_cast<std::uint8_t>(row.firstScan + at);
  return scan::unknownSequence;
}

// "ESC [ [ A" .. "ESC [ [ E": F1..F5 on the Linux console.
KeyDecode decodeLinuxConsoleFunctionKey(std::string_view pending, bool timedOut) {
  if (pending.size() == 3) return timedOut ? unknownKey(3) : needMore();
  const std::uint8_t letter = byteAt(pending, 3);
  if (letter >= 'A' && letter <= 'E') return decoded(KeyEvent::extended(functionKeys[letter - 'A'].plain), 4);
  return unknownKey(isFinalByte(letter) ? 4 : 3);
}

// Bytes after "ESC [": parameters and intermediates up to a final byte.
KeyDecode decodeCsi(std::string_view pending, bool timedOut) {
  // "ESC [" with nothing behind it in time is Esc typed before "[".
  if (pending.size() == 2) return timedOut ? escapeAlone() : needMore();
  if (byteAt(pending, 2) == '[') return decodeLinuxConsoleFunctionKey(pending, timedOut);
  for (std::size_t i = 2; i < pending.size(); ++i) {
    const std::uint8_t b = byteAt(pending, i);
    // rxvt ends its Shift forms with "$", elsewhere an intermediate byte.
    if (isFinalByte(b) || b == '$') {
      const auto scanCode = csiScan(pending.substr(2, i - 2), b);
      return decoded(KeyEvent::extended(scanCode.value_or(scan::unknownSequence)), i + 1);
    }
    if (!isParameterByte(b) && !isIntermediateByte(b)) {
      // A byte no sequence holds: the sequence was cut off before it.
      return i == 2 ? escapeAlone() : unknownKey(i);
    }
  }
  return timedOut || pending.size() >= longestHeldSequence ? unknownKey(pending.size()) : needMore();
}

// Bytes after "ESC O": an optional modifier and a final byte. "ESC O"
// that goes no further is Alt-O.
KeyDecode decodeSs3(std::string_view pending, bool timedOut) {
  const KeyDecode altO = decoded(KeyEvent::extended(altLetterScan('o')), 2);
  if (pending.size() == 2) return timedOut ? altO : needMore();
  for (std::size_t i = 2; i < pending.size(); ++i) {
    const std::uint8_t b = byteAt(pending, i);
    if (isFinalByte(b)) {
      const auto key = ss3Key(pending.substr(2, i - 2), b);
      return decoded(key.value_or(KeyEvent::extended(scan::unknownSequence)), i + 1);
    }
    if (!isParameterByte(b)) return i == 2 ? altO : unknownKey(i);
  }
  return timedOut || pending.size() >= longestHeldSequence ? unknownKey(pending.size()) : needMore();
}

KeyDecode decodeEscape(std::string_view pending, bool timedOut) {
  if (pending.size() == 1) return timedOut ? escapeAlone() : needMore();
  const std::uint8_t next = byteAt(pending, 1);
  if (next == '[') return decodeCsi(pending, timedOut);
  if (next == 'O') return decodeSs3(pending, timedOut);
  if (isAsciiLetter(next)) return decoded(KeyEvent::extended(altLetterScan(next)), 2);
  // Esc typed just before another key, or before another Esc.
  return escapeAlone();
}

KeyDecode decodeUtf8(std::string_view pending, bool timedOut) {
  const std::uint8_t lead = byteAt(pending, 0);
  std::size_t length = 0;
  char32_t codePoint = 0;
  // The second byte's range shuts out overlong forms, surrogates and code
  // points past U+10FFFF.
  std::uint8_t secondLow = 0x80;
  std::uint8_t secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return unknownKey(1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= pending.size()) return timedOut ? unknownKey(1) : needMore();
    const std::uint8_t b = byteAt(pending, i);
    const std::uint8_t low = i == 1 ? secondLow : 0x80;
    const std::uint8_t high = i == 1 ? secondHigh : 0xBF;
    if (b < low || b > high) return unknownKey(1);
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  if (const auto code = cp437FromCodePoint(codePoint)) return decoded(KeyEvent::character(*code), length);
  return unknownKey(length);
}

}  // namespace

KeyDecode decodeKey(std::string_view pending, std::chrono::milliseconds sinceFirstByte) {
  if (pending.empty()) return needMore();
  const bool timedOut = sinceFirstByte >= escapeTimeout;
  const std::uint8_t first = byteAt(pending, 0);
  if (first == escape) return decodeEscape(pending, timedOut);
  // Ctrl-@ must not read as the break key, which is also character 0.
  if (first == 0) return decoded(KeyEvent::extended(scan::ctrlAt), 1);
  // Terminals send DEL for the Backspace key.
  if (first == del) return decoded(KeyEvent::character(backspace), 1);
  if (first < 0x80) return decoded(KeyEvent::character(first), 1);
  return decodeUtf8(pending, timedOut);
}

CursorReportDecode decodeCursorReport(std::string_view pending) {
  using Report = CursorReportDecode::Kind;
  // A row or column has at most five digits (a terminal of 99999 rows).
  constexpr std::size_t mostDigits = 5;
  if (pending.empty()) return {};
  if (byteAt(pending, 0) != escape) return {};
  if (pending.size() < 2) return {Report::needMore};
  if (pending[1] != '[') return {};
  int numbers[2] = {0, 0};
  std::size_t at = 2;
  for (int which = 0; which < 2; ++which) {
    const std::size_t first = at;
    while (at < pending.size() && pending[at] >= '0' && pending[at] <= '9') {
      if (at - first == mostDigits) return {};
      numbers[which] = numbers[which] * 10 + (pending[at] - '0');
      ++at;
    }
    if (at == pending.size()) return {Report::needMore};
    if (at == first) return {};
    const char end = which == 0 ? ';' : 'R';
    if (pending[at] != end) return {};
    ++at;
  }
  if (numbers[0] < 1 || numbers[1] < 1) return {};
  return {Report::report, numbers[0], numbers[1], at};
}

DeviceAttributesDecode decodeSecondaryDeviceAttributes(std::string_view pending) {
  using Answer = DeviceAttributesDecode::Kind;
  // Terminals answer with three numbers of a few digits each.
  constexpr std::size_t longest = 32;
  constexpr std::string_view introducer = "\x1b[>";
  const std::size_t compared = std::min(pending.size(), introducer.size());
  if (pending.substr(0, compared) != introducer.substr(0, compared)) return {};
  DeviceAttributesDecode answer;
  int number = 0;
  bool digits = false;
  for (std::size_t at = introducer.size(); at < pending.size(); ++at) {
    if (at == longest) return {};
    const char byte = pending[at];
    if (byte >= '0' && byte <= '9') {
      if (number > 99999) return {};
      number = number * 10 + (byte - '0');
      digits = true;
    } else if (byte == ';' || byte == 'c') {
      answer.numbers.push_back(digits ? number : 0);
      number = 0;
      digits = false;
      if (byte == 'c') {
        answer.kind = Answer::report;
        answer.consumed = at + 1;
        return answer;
      }
    } else {
      return {};
    }
  }
  return {Answer::needMore, {}, 0};
}

}  // namespace tavir::platform
