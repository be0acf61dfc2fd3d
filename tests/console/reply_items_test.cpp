#include "console/reply_items.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "arithmetic/decimal_to_extended.h"
#include "arithmetic/extended_float.h"

namespace tavir::console {
namespace {

constexpr bool longDoubleHoldsExtended = std::numeric_limits<long double>::digits >= 64;

using arithmetic::decimalToExtended;
using Kind = Terminator::Kind;

constexpr float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
constexpr std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// The x87 words of a positive normal value with at most 64 significant bits,
// from whatever format long double has on this target.
arithmetic::ExtendedWords x87WordsOf(long double value) {
  int exponent = 0;
  const long double fraction = std::frexp(value, &exponent);  // in [0.5, 1)
  return {static_cast<std::uint16_t>(exponent - 1 + 16383), static_cast<std::uint64_t>(std::ldexp(fraction, 64))};
}

struct NumberCase {
  std::string reply;
  float value;  // compared bit for bit
  Kind terminator;
  char character;  // 0 unless the terminator is `other`
  std::size_t next;
  std::optional<ErrorNumber> error;
};

struct TextCase {
  std::string reply;
  std::string text;
  Kind terminator;
  char character;  // 0 unless the terminator is `other`
  std::size_t next;
};

constexpr auto end = Kind::endOfReply;
constexpr auto comma = Kind::comma;
constexpr auto other = Kind::other;
constexpr std::optional<ErrorNumber> noError;
constexpr std::optional<ErrorNumber> overflow = ErrorNumber::overflow;
constexpr std::optional<ErrorNumber> typeMismatch = ErrorNumber::typeMismatch;

void checkNumbers(const std::vector<NumberCase>& cases) {
  for (const auto& expected : cases) {
    SCOPED_TRACE("reply \"" + expected.reply + "\"");
    const NumberItem item = readNumberItem(expected.reply, 0);
    ASSERT_EQ(item.error, expected.error);
    if (expected.error) continue;
    EXPECT_EQ(bitsOf(item.value), bitsOf(expected.value)) << item.value << " instead of " << expected.value;
    EXPECT_EQ(item.terminator.kind, expected.terminator);
    EXPECT_EQ(item.terminator.character, expected.character);
    EXPECT_EQ(item.next, expected.next);
  }
}

void checkTexts(const std::vector<TextCase>& cases) {
  for (const auto& expected : cases) {
    SCOPED_TRACE("reply \"" + expected.reply + "\"");
    const TextItem item = readTextItem(expected.reply, 0);
    EXPECT_EQ(item.text, expected.text);
    EXPECT_EQ(item.terminator.kind, expected.terminator);
    EXPECT_EQ(item.terminator.character, expected.character);
    EXPECT_EQ(item.next, expected.next);
  }
}

TEST(ReplyItems, EdgeCases) {
  checkNumbers({
      {"12.5", 12.5F, end, 0, 4, noError},
      {"12.5   ", 12.5F, end, 0, 7, noError},
      {"12.5abc", 12.5F, other, 'A', 5, noError},
      {"12,5", 12.0F, comma, 0, 3, noError},
      {"1 2.5", 12.5F, end, 0, 5, noError},
      {"12 5", 125.0F, end, 0, 4, noError},
      {"- 5", -5.0F, end, 0, 3, noError},
      {"+7", 7.0F, end, 0, 2, noError},
      {"", 0.0F, end, 0, 0, noError},
      {"-", 0.0F, end, 0, 1, noError},
      {".", 0.0F, end, 0, 1, noError},
      {"E", 0.0F, end, 0, 1, noError},
      {"-0", 0.0F, end, 0, 2, noError},  // +0: the comparison is bit for bit
      {"abc", 0.0F, other, 'A', 1, noError},
      {"1E39", 0, end, 0, 0, overflow},
      {"3.4028235E38", fromBits(0x7F7FFFFF), end, 0, 12, noError},
      {"1E-50", 0.0F, end, 0, 5, noError},
      {"1D2", 100.0F, end, 0, 3, noError},
      {"1e2", 100.0F, end, 0, 3, noError},
      {"338.3", fromBits(0x43A92666), end, 0, 5, noError},
      {"11.45", fromBits(0x41373333), end, 0, 5, noError},
      {"0.1", fromBits(0x3DCCCCCD), end, 0, 3, noError},
      {"5%", 5.0F, end, 0, 2, noError},
      {"1.5%", 0, end, 0, 0, typeMismatch},
      {"40000%", 0, end, 0, 0, typeMismatch},
      {"&H1F", 31.0F, end, 0, 4, noError},
      {"&HFFFF", -1.0F, end, 0, 6, noError},
      {"&H10000", 65536.0F, end, 0, 7, noError},
      {"&17", 15.0F, end, 0, 3, noError},
      {"&O17", 15.0F, end, 0, 4, noError},
      {"&H100000000", 0, end, 0, 0, overflow},
  });
  checkTexts({
      {" n ", "n", end, 0, 3},
      {"N", "N", end, 0, 1},
      {"n,x", "n", comma, 0, 2},
      {"\"n, x\"", "n, x", end, 0, 6},
      {"\"n\"x", "n", other, 'X', 4},
  });
}

TEST(ReplyItems, DecimalForms) {
  checkNumbers({
      {"  -1.5e+1 ", -15.0F, end, 0, 10, noError},
      {"1 E - 2", 0.01F, end, 0, 7, noError},
      {".5", 0.5F, end, 0, 2, noError},
      {"5.", 5.0F, end, 0, 2, noError},
      {"1.2.3", 1.2F, other, '.', 4, noError},  // a second point ends the number
      {"+-5", 0.0F, other, '-', 2, noError},
      {"1E5-", 100000.0F, other, '-', 4, noError},
      {"1E+-5", 1.0F, other, '-', 4, noError},
      {"1E5E", 100000.0F, other, 'E', 4, noError},
      {"1x", 1.0F, other, 'X', 2, noError},
      {"1 ; 2", 1.0F, other, ';', 3, noError},
      {"0E99999999", 0.0F, end, 0, 10, noError},
      {"1E99999999", 0, end, 0, 0, overflow},
      {"1E-99999999", 0.0F, end, 0, 11, noError},
      {"-1E-50", -0.0F, end, 0, 6, noError},  // underflow keeps the sign; only a zero number is +0
      {"-0.000", 0.0F, end, 0, 6, noError},
      {"-0E5", 0.0F, end, 0, 4, noError},
      // The largest single and what double rounding makes of values just above
      // it: the last one is below the exact half-way point, but its double is
      // that point, which rounds up to infinity.
      {"-3.40282356E38", fromBits(0xFF7FFFFF), end, 0, 14, noError},
      {"3.4028235677973364E38", fromBits(0x7F7FFFFF), end, 0, 21, noError},
      {"3.4028235677973365E38", 0, end, 0, 0, overflow},
      {"3.40282357E38", 0, end, 0, 0, overflow},
      {"1E400", 0, end, 0, 0, overflow},   // too large even for a double
      {"1E4933", 0, end, 0, 0, overflow},  // too large even for a long double
      {"1E351", 0, end, 0, 0, overflow},
      {"1E" + std::string(253, '9'), 0, end, 0, 0, overflow},  // the longest exponent a reply holds
      {"1E-" + std::string(252, '9'), 0.0F, end, 0, 255, noError},
      {"1E-" + std::string(251, '0') + "5", 1e-5F, end, 0, 255, noError},  // leading zeros are not clamped
      {"-9999999999999999999E-351", -0.0F, end, 0, 25, noError},
      {"-1E-4940", -0.0F, end, 0, 8, noError},  // a long double denormal
      {"1E-4952", 0.0F, end, 0, 7, noError},    // below even those
      // Denormals and the smallest ones' rounding.
      {"1E-40", fromBits(0x000116C2), end, 0, 5, noError},
      {"1.1754942E-38", fromBits(0x007FFFFF), end, 0, 13, noError},
      {"1.4E-45", fromBits(0x00000001), end, 0, 7, noError},
      {"8E-46", fromBits(0x00000001), end, 0, 5, noError},
      {"7E-46", 0.0F, end, 0, 5, noError},
  });
}

// Nineteen-digit replies whose extended value lies on, or a few units of its
// 64-bit significand next to, a tie of the rounding to double or of the
// rounding to single after it. The value is rounded twice, to double and then
// to single, ties to even each time; rounding once, straight to single, would
// give the other neighbour wherever `once` says so.
TEST(ReplyItems, RoundedToDoubleThenToSingleAtTies) {
  struct Case {
    std::uint64_t digits;
    int exponent;
    // The single tie (2 f + 1) * 2^(unit - 1) between f * 2^unit and
    // (f + 1) * 2^unit, moved by this many halves of a double unit and units
    // of the 64-bit significand at the tie, is the extended value.
    std::uint32_t f;
    int unit;
    int halfDoubleUnits;
    int extendedUnits;
    bool roundsUp;  // to (f + 1) * 2^unit, else to f * 2^unit
    bool once;      // the one rounding differs
  };
  const Case cases[] = {
      // On a tie of the double rounding beside a single tie, and next to one.
      {1090873240627843294U, -24, 9595422, -43, 1, 0, false, true},
      {4505327666493031112U, -25, 15851712, -45, 1, 1, true, false},
      {9412190471458358264U, -28, 8477747, -53, -1, 0, true, true},
      {6898678475408814169U, -23, 9481471, -37, -1, -1, false, false},
      // On a single tie, and a unit beside one.
      {4222683750000000000U, -12, 8445367, -1, 0, 0, true, false},
      {4290031890869140625U, -16, 14057576, -15, 0, 0, false, false},
      {3743051024684973527U, -24, 16462112, -42, 0, 1, false, true},
      {6951218045614382390U, -27, 15652751, -51, 0, -1, true, true},
      // Denormal singles, down to the tie between zero and the smallest one.
      {7564559435041444263U, -59, 53982, -149, 1, 0, false, true},
      {7953996393209649500U, -57, 5676161, -149, -1, 0, true, true},
      {7852867485636256101U, -57, 5603993, -149, -1, -1, false, false},
      {8910707696355061161U, -57, 6358893, -149, 0, 0, true, false},
      {7006492321624085355U, -64, 0, -149, 0, 1, false, true},
      {7006492321624086132U, -64, 0, -149, 1, -1, false, true},
      {7006492321624086133U, -64, 0, -149, 1, 1, true, false},
      // The tie between the largest single and 2^128: above it is overflow.
      {3402823567797336427U, 20, 16777215, 104, -1, -3, false, false},
      {3402823567797336428U, 20, 16777215, 104, -1, 3, true, true},
  };
  for (const auto& c : cases) {
    const std::string reply = std::to_string(c.digits) + "E" + std::to_string(c.exponent);
    SCOPED_TRACE("reply " + reply);
    const long double tie = std::ldexp(2.0L * c.f + 1, c.unit - 1);
    const int binade = std::ilogb(tie);
    const long double extended =
        tie + c.halfDoubleUnits * std::ldexp(1.0L, binade - 53) + c.extendedUnits * std::ldexp(1.0L, binade - 63);
    const float rounded = std::ldexp(static_cast<float>(c.f) + (c.roundsUp ? 1.0F : 0.0F), c.unit);
    const float roundedOnce = std::ldexp(static_cast<float>(c.f) + (c.roundsUp != c.once ? 1.0F : 0.0F), c.unit);
    const auto converted = decimalToExtended(c.digits, c.exponent);
    ASSERT_TRUE(converted);
    // The expected extended value is built in long double, which holds it
    // only where it has 64 bits of significand or more (not on 32-bit ARM).
    if (longDoubleHoldsExtended) {
      EXPECT_EQ(arithmetic::wordsOf(*converted), x87WordsOf(extended));
      EXPECT_EQ(bitsOf(static_cast<float>(extended)), bitsOf(roundedOnce));
    }

    const NumberItem item = readNumberItem(reply, 0);
    if (std::isinf(rounded)) {
      EXPECT_EQ(item.error, overflow);
    } else {
      ASSERT_FALSE(item.error);
      EXPECT_EQ(bitsOf(item.value), bitsOf(rounded)) << item.value << " instead of " << rounded;
    }
  }
}

TEST(ReplyItems, OnlyNineteenSignificantDigitsCount) {
  checkNumbers({
      // Dropping the 20th digit decides the rounding: with it, the value would
      // reach the single above, as the 19-digit value rounded up shows.
      {"0.70995482802391046695", fromBits(0x3F35BF99), end, 0, 22, noError},
      {"0.7099548280239104669", fromBits(0x3F35BF99), end, 0, 21, noError},
      {"0.7099548280239104670", fromBits(0x3F35BF9A), end, 0, 21, noError},
      {"0.709954828023910466999999", fromBits(0x3F35BF99), end, 0, 26, noError},
      // Dropped digits before the point still move it.
      {"123456789012345678901234567890", fromBits(0x6FC77488), end, 0, 30, noError},
      {"12345678901234567891234E-3", fromBits(0x5F2B54AA), end, 0, 26, noError},
      // Leading zeros are not significant, however many.
      {"000000000000000000000000000012.5", 12.5F, end, 0, 32, noError},
  });
}

TEST(ReplyItems, LongRunOfZerosAfterThePoint) {
  const std::string zeros(200, '0');
  checkNumbers({
      {"0." + zeros + "15E201", 1.5F, end, 0, 208, noError},
      {"." + zeros + "1", 0.0F, end, 0, 202, noError},
      {"." + zeros + "1E238", fromBits(0x7CF0BDC2), end, 0, 206, noError},
  });
}

TEST(ReplyItems, MinusZeroIsPositiveZero) {
  for (const char* reply : {"-0", "-.0", "-0E-7", "- 0 0"}) {
    const NumberItem item = readNumberItem(reply, 0);
    ASSERT_FALSE(item.error) << reply;
    EXPECT_EQ(item.value, 0.0F) << reply;
    EXPECT_FALSE(std::signbit(item.value)) << reply;
  }
}

TEST(ReplyItems, DecimalTypeSuffixes) {
  checkNumbers({
      {"5 %", 5.0F, end, 0, 3, noError},
      {"5% x", 5.0F, other, 'X', 4, noError},
      {"5%%", 5.0F, other, '%', 3, noError},
      {"1.5!", 1.5F, end, 0, 4, noError},
      {"1E39!", 0, end, 0, 0, overflow},
      {"1E2#", 100.0F, end, 0, 4, noError},
      {"32767%", 32767.0F, end, 0, 6, noError},
      {"-32768%", -32768.0F, end, 0, 7, noError},
      {"32768%", 0, end, 0, 0, typeMismatch},
      {"-32769%", 0, end, 0, 0, typeMismatch},
      {"1E2%", 0, end, 0, 0, typeMismatch},
      {"5.%", 0, end, 0, 0, typeMismatch},
      {"2147483647&", 2147483648.0F, end, 0, 11, noError},
      {"-2147483648&", -2147483648.0F, end, 0, 12, noError},
      {"2147483648&", 0, end, 0, 0, typeMismatch},
      {"99999999999999999999&", 0, end, 0, 0, typeMismatch},
      {"1.5&", 0, end, 0, 0, typeMismatch},
      {"1.2345@", 1.2345F, end, 0, 7, noError},
      {"0.00001@", 0, end, 0, 0, typeMismatch},
      {"1E2@", 0, end, 0, 0, typeMismatch},
      {"922337203685477.5807@", 922337203685477.5807F, end, 0, 21, noError},
      {"-922337203685477.5808@", -922337203685477.5808F, end, 0, 22, noError},
      {"922337203685477.5808@", 0, end, 0, 0, typeMismatch},
      {"9223372036854775807@", 0, end, 0, 0, typeMismatch},
  });
}

TEST(ReplyItems, HexadecimalAndOctalForms) {
  checkNumbers({
      {"&hff", 255.0F, end, 0, 4, noError},
      {"&H8000", -32768.0F, end, 0, 6, noError},
      {"&H7FFF", 32767.0F, end, 0, 6, noError},
      {"&HFFFFFFFF", -1.0F, end, 0, 10, noError},
      {"&H80000000", -2147483648.0F, end, 0, 10, noError},
      {"&H00000000FFFF", -1.0F, end, 0, 14, noError},  // leading zeros take no bits
      {"&H-1F", -31.0F, end, 0, 5, noError},
      {"&H-FFFF", -65535.0F, end, 0, 7, noError},
      {"&H+FFFF", -1.0F, end, 0, 7, noError},
      {"&H1000001", 16777216.0F, end, 0, 9, noError},  // rounded to single
      {"&H", 0.0F, end, 0, 2, noError},
      {"&", 0.0F, end, 0, 1, noError},
      {"&H1 F", 1.0F, other, 'F', 5, noError},  // a blank ends the number
      {"& 17", 0.0F, other, '1', 3, noError},
      {"&H1FG", 31.0F, other, 'G', 5, noError},
      {"&O78", 7.0F, other, '8', 4, noError},
      {"&o177777", -1.0F, end, 0, 8, noError},
      {"&37777777777", -1.0F, end, 0, 12, noError},
      {"&40000000000", 0, end, 0, 0, overflow},
      {"&H1F,2", 31.0F, comma, 0, 5, noError},
  });
}

TEST(ReplyItems, HexadecimalAndOctalTypeSuffixes) {
  checkNumbers({
      {"&HFFFF%", -1.0F, end, 0, 7, noError},
      {"&H7FFF%", 32767.0F, end, 0, 7, noError},
      {"&H10000%", 0, end, 0, 0, typeMismatch},
      {"&H-8000%", -32768.0F, end, 0, 8, noError},
      {"&H-8001%", 0, end, 0, 0, typeMismatch},
      {"&HFFFFFFFF&", -1.0F, end, 0, 11, noError},
      {"&H10000 &", 65536.0F, end, 0, 9, noError},
      {"&H1F!", 31.0F, end, 0, 5, noError},
      {"&17#", 15.0F, end, 0, 4, noError},
      {"&H80000000@", -2147483648.0F, end, 0, 11, noError},
      {"&H100000000%", 0, end, 0, 0, overflow},
  });
}

TEST(ReplyItems, TextForms) {
  checkTexts({
      {"", "", end, 0, 0},
      {"    ", "", end, 0, 4},
      {"no", "no", end, 0, 2},
      {"  a b  ,c", "a b", comma, 0, 8},
      {",", "", comma, 0, 1},
      {"\"open, quote ", "open, quote ", end, 0, 13},
      {"\"\"", "", end, 0, 2},
      {"\" a \"  ,", " a ", comma, 0, 8},
      {"\"a\" b", "a", other, 'B', 5},
      {"a\"b\"", "a\"b\"", end, 0, 4},
  });
}

TEST(ReplyItems, ReadingFromALaterPosition) {
  const std::string reply = "1.5, &H10 ,x";
  const NumberItem first = readNumberItem(reply, 0);
  ASSERT_EQ(first.terminator.kind, comma);
  const NumberItem second = readNumberItem(reply, first.next);
  ASSERT_FALSE(second.error);
  EXPECT_EQ(second.value, 16.0F);
  EXPECT_EQ(second.terminator.kind, comma);
  const TextItem third = readTextItem(reply, second.next);
  EXPECT_EQ(third.text, "x");
  EXPECT_EQ(third.terminator.kind, end);
  EXPECT_EQ(third.next, reply.size());
  EXPECT_EQ(readTextItem(reply, reply.size()).text, "");
}

}  // namespace
}  // namespace tavir::console
