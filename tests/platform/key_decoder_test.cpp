#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/typed_keys.h"

#include <cstdint>
#include <random>
#include <string>

namespace tavir::platform {
namespace {

using std::chrono::milliseconds;
using Kind = KeyDecode::Kind;

constexpr milliseconds justInTime = escapeTimeout - milliseconds{1};

KeyEvent ext(std::uint8_t scanCode) { return KeyEvent::extended(scanCode); }
KeyEvent chr(std::uint8_t code) { return KeyEvent::character(code); }

std::string describe(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x21 && b < 0x7F) {
      text += c;
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      text += "\\x";
      text += hex[b >> 4];
      text += hex[b & 15];
    }
  }
  return text;
}

struct KnownKey {
  std::string_view bytes;
  KeyEvent key;
};

// Every form this keyboard knows, with the PC key it stands for.
// The keys of a group share their lines, as on a keyboard.
// clang-format off
const KnownKey knownKeys[] = {
    // xterm, plain and in application cursor mode
    {"\x1b[A", ext(scan::up)}, {"\x1b[B", ext(scan::down)}, {"\x1b[C", ext(scan::right)},
    {"\x1b[D", ext(scan::left)}, {"\x1b[H", ext(scan::home)}, {"\x1b[F", ext(scan::end)},
    {"\x1bOA", ext(scan::up)}, {"\x1bOB", ext(scan::down)}, {"\x1bOC", ext(scan::right)},
    {"\x1bOD", ext(scan::left)}, {"\x1bOH", ext(scan::home)}, {"\x1bOF", ext(scan::end)},
    {"\x1bOP", ext(59)}, {"\x1bOQ", ext(60)}, {"\x1bOR", ext(61)}, {"\x1bOS", ext(62)},
    {"\x1b[Z", ext(scan::shiftTab)},
    // xterm modifiers: 2 Shift, 3 Alt, 5 Ctrl, 6 Ctrl-Shift, 7 Ctrl-Alt, 9 Meta
    {"\x1b[1;5D", ext(scan::ctrlLeft)}, {"\x1b[1;5C", ext(scan::ctrlRight)},
    {"\x1b[1;5H", ext(scan::ctrlHome)}, {"\x1b[1;5F", ext(scan::ctrlEnd)},
    {"\x1b[6;5~", ext(scan::ctrlPageDown)}, {"\x1b[5;5~", ext(132)},
    {"\x1b[1;5A", ext(141)}, {"\x1b[1;5B", ext(145)}, {"\x1b[2;5~", ext(146)}, {"\x1b[3;5~", ext(147)},
    {"\x1b[1;2A", ext(scan::up)}, {"\x1b[1;2H", ext(scan::home)}, {"\x1b[;2F", ext(scan::end)},
    {"\x1b[1;6D", ext(scan::ctrlLeft)}, {"\x1b[1;3A", ext(152)}, {"\x1b[1;7D", ext(155)},
    {"\x1b[1;9C", ext(157)}, {"\x1b[3;3~", ext(163)},
    {"\x1b[1;2P", ext(84)}, {"\x1b[1;5S", ext(97)}, {"\x1b[15;5~", ext(98)}, {"\x1b[21;3~", ext(113)},
    {"\x1b[23;2~", ext(135)}, {"\x1b[24;5~", ext(138)}, {"\x1b[24;3~", ext(140)}, {"\x1b[1;5Z", ext(scan::shiftTab)},
    // VT220 editing and function keys
    {"\x1b[1~", ext(scan::home)}, {"\x1b[2~", ext(scan::insert)}, {"\x1b[3~", ext(scan::del)},
    {"\x1b[4~", ext(scan::end)}, {"\x1b[5~", ext(scan::pageUp)}, {"\x1b[6~", ext(scan::pageDown)},
    {"\x1b[7~", ext(scan::home)}, {"\x1b[8~", ext(scan::end)},
    {"\x1b[11~", ext(59)}, {"\x1b[12~", ext(60)}, {"\x1b[13~", ext(61)}, {"\x1b[14~", ext(62)},
    {"\x1b[15~", ext(63)}, {"\x1b[17~", ext(64)}, {"\x1b[18~", ext(65)}, {"\x1b[19~", ext(66)},
    {"\x1b[20~", ext(67)}, {"\x1b[21~", ext(scan::f10)}, {"\x1b[23~", ext(scan::f11)},
    {"\x1b[24~", ext(scan::f12)},
    // rxvt
    {"\x1bOd", ext(scan::ctrlLeft)}, {"\x1bOc", ext(scan::ctrlRight)}, {"\x1bOa", ext(141)},
    {"\x1bOb", ext(145)}, {"\x1b[7^", ext(scan::ctrlHome)}, {"\x1b[8^", ext(scan::ctrlEnd)},
    {"\x1b[6^", ext(scan::ctrlPageDown)}, {"\x1b[5^", ext(132)}, {"\x1b[3^", ext(147)},
    {"\x1b[11^", ext(94)}, {"\x1b[a", ext(scan::up)}, {"\x1b[d", ext(scan::left)},
    {"\x1b[2$", ext(scan::insert)}, {"\x1b[23$", ext(135)}, {"\x1b[3@", ext(147)},
    // Linux console
    {"\x1b[[A", ext(59)}, {"\x1b[[B", ext(60)}, {"\x1b[[C", ext(61)}, {"\x1b[[D", ext(62)},
    {"\x1b[[E", ext(63)},
    // older xterms: the modifier alone after ESC O
    {"\x1bO5D", ext(scan::ctrlLeft)}, {"\x1bO2P", ext(84)}, {"\x1bO1;5C", ext(scan::ctrlRight)},
    // numeric keypad in application mode
    {"\x1bOM", chr(13)}, {"\x1bOp", chr('0')}, {"\x1bOy", chr('9')}, {"\x1bOk", chr('+')},
    {"\x1bOj", chr('*')}, {"\x1bOo", chr('/')}, {"\x1bOX", chr('=')},
    // Alt with a letter, either case
    {"\x1bq", ext(16)}, {"\x1bp", ext(25)}, {"\x1b" "a", ext(30)}, {"\x1bl", ext(38)},
    {"\x1bz", ext(44)}, {"\x1bm", ext(50)}, {"\x1bQ", ext(16)}, {"\x1bM", ext(50)},
    {"\x1bo", ext(24)}, {"\x1bP", ext(25)},
    // UTF-8 with a PC glyph
    {"\xc3\xa9", chr(130)}, {"\xc2\xa0", chr(255)}, {"\xe2\x96\x91", chr(176)}, {"\xcf\x80", chr(227)},
};
// clang-format on

TEST(KeyDecoder, EveryKnownSequenceWaitsForItsLastByteAtEverySplit) {
  for (const KnownKey& known : knownKeys) {
    SCOPED_TRACE(describe(known.bytes));
    for (std::size_t length = 1; length < known.bytes.size(); ++length) {
      EXPECT_EQ(decodeKey(known.bytes.substr(0, length), milliseconds{0}).kind, Kind::needMore) << length;
      EXPECT_EQ(decodeKey(known.bytes.substr(0, length), justInTime).kind, Kind::needMore) << length;
    }
    // Whole, and with the next key already behind it, which stays.
    for (const std::string& input : {std::string(known.bytes), std::string(known.bytes) + "x"}) {
      const KeyDecode decode = decodeKey(input, milliseconds{0});
      ASSERT_EQ(decode.kind, Kind::key);
      EXPECT_EQ(decode.key, known.key);
      EXPECT_EQ(decode.consumed, known.bytes.size());
    }
  }
}

TEST(KeyDecoder, SingleBytes) {
  const KnownKey cases[] = {
      {std::string_view("\0", 1), KeyEvent{0, scan::ctrlAt}},  // Ctrl-@ is not the break key
      {"\x7f", chr(8)},                                        // Backspace
      {"\x08", chr(8)},
      {"\x03", chr(3)},
      {"\x09", chr(9)},
      {"\x0d", chr(13)},
      {"\x0a", chr(10)},
      {"\x1c", chr(28)},
      {"\x1f", chr(31)},
      {" ", chr(' ')},
      {"a", chr('a')},
      {"O", chr('O')},
      {"[", chr('[')},
      {"~", chr('~')},
  };
  for (const KnownKey& single : cases) {
    SCOPED_TRACE(describe(single.bytes));
    const KeyDecode decode = decodeKey(std::string(single.bytes) + "\x1b[A", milliseconds{0});
    ASSERT_EQ(decode.kind, Kind::key);
    EXPECT_EQ(decode.key, single.key);
    EXPECT_EQ(decode.consumed, 1u);
  }
  EXPECT_FALSE(decodeKey(std::string_view("\0", 1), milliseconds{0}).key.isBreak());
}

TEST(KeyDecoder, EscapeAloneWaitsThenStandsAlone) {
  EXPECT_EQ(decodeKey("\x1b", milliseconds{0}).kind, Kind::needMore);
  EXPECT_EQ(decodeKey("\x1b", justInTime).kind, Kind::needMore);
  for (milliseconds since : {escapeTimeout, milliseconds{5000}}) {
    const KeyDecode decode = decodeKey("\x1b", since);
    ASSERT_EQ(decode.kind, Kind::key);
    EXPECT_EQ(decode.key, chr(27));
    EXPECT_EQ(decode.consumed, 1u);
  }
}

TEST(KeyDecoder, EscapeFollowedAtOnceByAnotherKeyLeavesThatKey) {
  struct Case {
    std::string_view bytes;
    KeyEvent next;
  };
  const Case cases[] = {
      {"\x1b\x1b", chr(27)},          // Esc Esc, the second still waiting below
      {"\x1b\x1b[A", ext(scan::up)},  // Esc, then an arrow
      {"\x1b\x03", chr(3)},
      {"\x1b\x0d", chr(13)},
      {"\x1b\x7f", chr(8)},
      {std::string_view("\x1b\0", 2), ext(scan::ctrlAt)},
      // A hex escape would take the digit in, so it is a literal of its own.
      // clang-format off
      {"\x1b" "1", chr('1')},
      // clang-format on
      {"\x1b ", chr(' ')},
      {"\x1b.", chr('.')},
      {"\x1b\xc3\xa9", chr(130)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.bytes));
    const KeyDecode first = decodeKey(c.bytes, milliseconds{0});
    ASSERT_EQ(first.kind, Kind::key);
    EXPECT_EQ(first.key, chr(27));
    ASSERT_EQ(first.consumed, 1u);
    // The rest decodes on its own (a lone Esc once its time is up).
    const KeyDecode second = decodeKey(c.bytes.substr(1), escapeTimeout);
    ASSERT_EQ(second.kind, Kind::key);
    EXPECT_EQ(second.key, c.next);
    EXPECT_EQ(second.consumed, c.bytes.size() - 1);
  }
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWholeAsOneUnknownKey) {
  const std::string_view cases[] = {
      "\x1b[200~",  // bracketed paste start
      "\x1b[99~",   // no key has this number
      "\x1b[9~",
      "\x1b[?1;2c",   // private parameters
      "\x1b[1;2;3A",  // three parameters
      "\x1b[1;99A",   // no such modifier
      "\x1b[1;0A",
      "\x1b[2A",     // a cursor key's first parameter is 1
      "\x1b[E",      // keypad 5
      "\x1b[1234~",  // too long a number
      "\x1b[5;5^",   // rxvt forms carry no modifier parameter
      "\x1b[1 q",    // an intermediate byte
      "\x1b[$",      "\x1b[[F", "\x1b[[z", "\x1bOz", "\x1bO5z", "\x1bO1;2;3A",
      "\x1bO5M",  // keypad keys carry no modifier
  };
  for (std::string_view bytes : cases) {
    SCOPED_TRACE(describe(bytes));
    for (const std::string& input : {std::string(bytes), std::string(bytes) + "x"}) {
      const KeyDecode decode = decodeKey(input, milliseconds{0});
      ASSERT_EQ(decode.kind, Kind::key);
      EXPECT_EQ(decode.key, ext(scan::unknownSequence));
      EXPECT_EQ(decode.consumed, bytes.size());
    }
  }
}

TEST(KeyDecoder, SequenceBrokenOffByAnotherByteEndsBeforeIt) {
  struct Case {
    std::string_view bytes;
    KeyEvent key;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"\x1b[1\x1b[A", ext(scan::unknownSequence), 3},
      {"\x1b[1;\x03", ext(scan::unknownSequence), 4},
      {"\x1b[[\x1b", ext(scan::unknownSequence), 3},
      {"\x1bO5\x0d", ext(scan::unknownSequence), 3},
      {"\x1b[\x03", chr(27), 1},  // nothing of a sequence yet: Esc, then "[", then Ctrl-C
      {"\x1b[\xc3\xa9", chr(27), 1},
      {"\x1bO\x0d", ext(24), 2},  // Alt-O, then Enter
      {"\x1bO ", ext(24), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.bytes));
    const KeyDecode decode = decodeKey(c.bytes, milliseconds{0});
    ASSERT_EQ(decode.kind, Kind::key);
    EXPECT_EQ(decode.key, c.key);
    EXPECT_EQ(decode.consumed, c.consumed);
  }
}

TEST(KeyDecoder, AnUnfinishedSequenceIsHeldForThirtyTwoBytesAtMost) {
  for (const std::string_view lead : {std::string_view("\x1b["), std::string_view("\x1bO")}) {
    std::string bytes(lead);
    bytes.append(29, '1');
    SCOPED_TRACE(describe(bytes));
    EXPECT_EQ(decodeKey(bytes, milliseconds{0}).kind, Kind::needMore);
    bytes += ';';
    const KeyDecode decode = decodeKey(bytes, milliseconds{0});
    ASSERT_EQ(decode.kind, Kind::key);
    EXPECT_EQ(decode.key, ext(scan::unknownSequence));
    EXPECT_EQ(decode.consumed, 32u);
  }
}

TEST(KeyDecoder, IncompleteInputResolvesOnceItsTimeIsUp) {
  struct Case {
    std::string_view bytes;
    Kind kind;
    KeyEvent key;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"\x1b[", Kind::key, chr(27), 1},  // Esc typed before "["
      {"\x1bO", Kind::key, ext(24), 2},  // Alt-O
      {"\x1b[1", Kind::key, ext(scan::unknownSequence), 3},
      {"\x1b[1;5", Kind::key, ext(scan::unknownSequence), 5},
      {"\x1b[[", Kind::key, ext(scan::unknownSequence), 3},
      {"\x1bO5", Kind::key, ext(scan::unknownSequence), 3},
      {"\xc3", Kind::key, ext(scan::unknownSequence), 1},
      {"\xe2\x96", Kind::key, ext(scan::unknownSequence), 1},
      {"\xf0\x9f\x98", Kind::key, ext(scan::unknownSequence), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.bytes));
    EXPECT_EQ(decodeKey(c.bytes, justInTime).kind, Kind::needMore);
    const KeyDecode decode = decodeKey(c.bytes, escapeTimeout);
    ASSERT_EQ(decode.kind, c.kind);
    EXPECT_EQ(decode.key, c.key);
    EXPECT_EQ(decode.consumed, c.consumed);
  }
}

TEST(KeyDecoder, CharactersWithoutPcGlyphAndInvalidUtf8AreTheUnknownKey) {
  struct Case {
    std::string_view bytes;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"\xe2\x82\xac", 3},      // euro sign: no PC glyph, one key for the whole character
      {"\xf0\x9f\x98\x80", 4},  // emoji
      {"\xc2\x85", 2},          // a C1 control
      {"\xe2\x98\xba", 3},      // the glyph of byte 1 is not typed as byte 1
      {"\xff", 1},              // never in UTF-8
      {"\x80", 1},              // a continuation byte on its own
      {"\xc0\xaf", 1},          // overlong "/"
      {"\xe0\x80\xaf", 1},      // overlong "/"
      {"\xed\xa0\x80", 1},      // a surrogate
      {"\xf4\x90\x80\x80", 1},  // past U+10FFFF
      {"\xf5\x80\x80\x80", 1},
      // A hex escape would take the A in, so it is a literal of its own.
      // clang-format off
      {"\xc3" "A", 1},          // cut short by an ordinary character
      {"\xe2\x96" "A", 1},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.bytes));
    const KeyDecode decode = decodeKey(c.bytes, milliseconds{0});
    EXPECT_EQ(decode.kind, Kind::key);
    EXPECT_EQ(decode.key, ext(scan::unknownSequence));
    EXPECT_EQ(decode.consumed, c.consumed);
  }
  // A four-byte character also waits while split.
  EXPECT_EQ(decodeKey("\xf0\x9f\x98", milliseconds{0}).kind, Kind::needMore);
  // What follows an invalid lead byte still decodes.
  EXPECT_EQ(decodeKey("A", milliseconds{0}).key, chr('A'));
}

TEST(KeyDecoder, AnyInputResolvesOnceItsTimeIsUp) {
  // Bytes that make up the sequences, mixed at random: past the timeout the
  // decoder must always move on, or a keyboard would stall on them.
  std::string alphabet = "\x1b[O;~^$@0123456789ABCDPZadz \x03\x7f\x80\xbf\xc3\xe2\xf0\xff";
  alphabet += '\0';
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(1, 7);
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    for (std::size_t n = length(random); n > 0; --n) input += alphabet[pick(random)];
    SCOPED_TRACE(describe(input));
    const KeyDecode late = decodeKey(input, escapeTimeout);
    ASSERT_NE(late.kind, Kind::needMore);
    ASSERT_GE(late.consumed, 1u);
    ASSERT_LE(late.consumed, input.size());
    const KeyDecode early = decodeKey(input, milliseconds{0});
    if (early.kind != Kind::needMore) {
      ASSERT_GE(early.consumed, 1u);
      ASSERT_LE(early.consumed, input.size());
    }
  }
}

TEST(KeyDecoder, NothingPendingNeedsMore) {
  const KeyDecode decode = decodeKey("", escapeTimeout);
  EXPECT_EQ(decode.kind, Kind::needMore);
  EXPECT_EQ(decode.consumed, 0u);
}

// Cursor position reports, read with the keys typed around them.
TEST(TypedKeysCursorReport, TakenOnlyWhileAwaitedAndTheKeysKeepTheirOrder) {
  const KeyEvent shiftF3 = ext(86);
  const struct {
    const char* name;
    int awaited;
    std::vector<std::string> arrivals;
    std::vector<KeyEvent> keys;
    std::optional<int> row;
  } cases[] = {
      {"a report between keys", 1, {"a\x1b[12;40Rb"}, {chr('a'), chr('b')}, 12},
      {"split over three reads", 1, {"x\x1b[3", "7;1", "Ry"}, {chr('x'), chr('y')}, 37},
      {"Shift-F3 with no report awaited is the key", 0, {"\x1b[1;2R"}, {shiftF3}, std::nullopt},
      {"awaited, the same bytes are the report", 1, {"\x1b[1;2R"}, {}, 1},
      {"one report for one request; the next is a key", 1, {"\x1b[5;1R\x1b[1;2R"}, {shiftF3}, 5},
      {"a key sequence while awaited stays a key", 1, {"\x1b[A\x1b[9;9R"}, {ext(scan::up)}, 9},
      {"not a report: no column", 1, {"\x1b[7R"}, {ext(scan::unknownSequence)}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypedKeys typed;
    for (int i = 0; i < c.awaited; ++i) typed.awaitCursorReport();
    for (const std::string& bytes : c.arrivals) {
      typed.add(bytes);
      typed.decode();
    }
    typed.decode(true);
    std::vector<KeyEvent> keys;
    while (const auto key = typed.pop()) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(typed.takeCursorReport(), c.row);
    EXPECT_EQ(typed.takeCursorReport(), std::nullopt) << "taken once";
  }
}

TEST(TypedKeysCursorReport, ALateReportIsStillAReport) {
  TypedKeys typed;
  typed.awaitCursorReport();
  // The wait for it has given up; it comes with the next keys.
  typed.add("q");
  typed.decode();
  typed.add("\x1b[20;1Rw");
  typed.decode(true);
  EXPECT_EQ(typed.pop(), chr('q'));
  EXPECT_EQ(typed.pop(), chr('w'));
  EXPECT_EQ(typed.pop(), std::nullopt);
  EXPECT_EQ(typed.takeCursorReport(), 20);
  EXPECT_FALSE(typed.cursorReportAwaited());
}

TEST(TypedKeysDeviceAttributes, TheKindsAnswerIsTakenWhileAwaitedUntilTheCursorReportAfterIt) {
  const struct {
    const char* name;
    bool awaited;
    std::vector<std::string> arrivals;
    std::vector<KeyEvent> keys;
    std::optional<std::vector<int>> numbers;
  } cases[] = {
      {"before the report, keys around it", true, {"a\x1b[>41;379;0c\x1b[1;1Rb"}, {chr('a'), chr('b')}, {{41, 379, 0}}},
      {"split over reads", true, {"\x1b[>8", "4;0;", "0c\x1b[2;3R"}, {}, {{84, 0, 0}}},
      {"no number given counts as 0", true, {"\x1b[>;5c\x1b[2;3R"}, {}, {{0, 5}}},
      {"not asked: a key", false, {"\x1b[>1;2c"}, {ext(scan::unknownSequence)}, std::nullopt},
      // A terminal that does not know the request answers only the report:
      // what comes after it is typed.
      {"after the report, a key", true, {"\x1b[1;1R\x1b[>1;2c"}, {ext(scan::unknownSequence)}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypedKeys typed;
    if (c.awaited) typed.awaitSecondaryDeviceAttributes();
    typed.awaitCursorReport();
    for (const std::string& bytes : c.arrivals) {
      typed.add(bytes);
      typed.decode();
    }
    typed.decode(true);
    std::vector<KeyEvent> keys;
    while (const auto key = typed.pop()) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(typed.takeSecondaryDeviceAttributes(), c.numbers);
    EXPECT_EQ(typed.takeSecondaryDeviceAttributes(), std::nullopt) << "taken once";
  }
}

TEST(TypedKeysCursorReport, TheColumnComesWithTheRow) {
  TypedKeys typed;
  typed.awaitCursorReport();
  typed.add("\x1b[23;54R");
  typed.decode();
  const std::optional<CursorPosition> position = typed.takeCursorPosition();
  ASSERT_TRUE(position);
  EXPECT_EQ(position->row, 23);
  EXPECT_EQ(position->column, 54);
}

}  // namespace
}  // namespace tavir::platform
