/*
 * Feeds raw operand words to SoftExtendedFloat's arithmetic, square root, conversions, comparisons
 * and negation, and checks the resulting bits or truth values. A table row is turned into a number
 * by software(), and the outcome of an extended operation is read back by softWords(). On x86-64,
 * hardware() and hardwareWords() take the table rows along the same path in long double, so both
 * implementations answer to one expected value. The last test leaves the tables and checks
 * ExtendedFloat through its own free functions.
 */
#include "arithmetic/soft_extended_float.h"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <ostream>

#include <gtest/gtest.h>

#include "arithmetic/extended_float.h"

// The software extended type on the hard cases, with the words the x87 gives
// for each (the hardware's long double in 64-bit precision, rounding to
// nearest); on x86-64 every row is checked against the hardware too, so that
// a row cannot hold anything but the x87's result.

namespace tavir::arithmetic {
namespace {

// One 80-bit encoding: the sign in bit 15, an exponent biased by 16383 below it, and a significand
// whose top bit is the explicit integer bit, so that 3FFF:8000000000000000 is 1. Equality compares
// the fields and not the number: -0 differs from +0, and a NaN equals itself when its payload
// matches, which is what lets the tables state NaN results.
struct Words {
  std::uint16_t signAndExponent;
  std::uint64_t significand;
  friend bool operator==(const Words&, const Words&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Words& words) {
    // The stream goes back to decimal, or numbers printed later in the same message would come out
    // in hex.
    return out << std::hex << words.signAndExponent << ":" << words.significand << std::dec;
  }
};

// The words go in unnormalised: the tables rely on pseudo-denormals, unnormals and
// pseudo-infinities reaching the operation as written.
SoftExtendedFloat software(Words words) {
  return SoftExtendedFloat::fromWords(words.signAndExponent, words.significand);
}
Words softWords(SoftExtendedFloat value) { return {value.signAndExponent(), value.significand()}; }

#if defined(__x86_64__)
long double hardware(Words words) { return longDoubleFromWords({words.signAndExponent, words.significand}); }
Words hardwareWords(long double value) {
  const ExtendedWords words = wordsOfLongDouble(value);
  return {words.signAndExponent, words.significand};
}

long double hardwareSquareRoot(long double value) {
  // The "+t" constraint makes value both input and output at the top of the x87 stack, where fsqrt
  // replaces its operand in place.
  asm("fsqrt" : "+t"(value));
  return value;
}
#endif

struct BinaryCase {
  const char* what;
  char operation;
  Words a, b, result;
};

// The first two rows show how a tie is built. The exponents 3FFF and 3FBF are 64 apart, so b is
// 2^-64, half of the 2^-63 unit in the last place of a. The significand ending in 0 is even and
// stays, while the one ending in 1 goes up to 2. In the last row the least normal is divided by 3:
// its significand 2^63 becomes 2AAAAAAAAAAAAAAA and two thirds, which rounds up to end in B, with
// the exponent field staying 0.
const BinaryCase binaryCases[] = {
    {"a tie rounds down to even",
     '+',
     {0x3FFF, 0x8000000000000000},
     {0x3FBF, 0x8000000000000000},
     {0x3FFF, 0x8000000000000000}},
    {"a tie rounds up to even",
     '+',
     {0x3FFF, 0x8000000000000001},
     {0x3FBF, 0x8000000000000000},
     {0x3FFF, 0x8000000000000002}},
    {"just above a tie: sticky bits 127 places down",
     '+',
     {0x3FFF, 0x8000000000000000},
     {0x3FBF, 0x8000000000000001},
     {0x3FFF, 0x8000000000000001}},
    {"just below a tie, from a subtraction",
     '-',
     {0x3FFF, 0x8000000000000000},
     {0x3FBE, 0xFFFFFFFFFFFFFFFF},
     {0x3FFE, 0xFFFFFFFFFFFFFFFF}},
    {"the carry out of the significand",
     '+',
     {0x3FFF, 0xFFFFFFFFFFFFFFFF},
     {0x3FBF, 0x8000000000000000},
     {0x4000, 0x8000000000000000}},
    {"an alignment shift past every bit",
     '+',
     {0x3FFF, 0x8000000000000000},
     {0x0000, 0x0000000000000001},
     {0x3FFF, 0x8000000000000000}},
    {"x - x is +0", '-', {0xBFFF, 0xC000000000000000}, {0xBFFF, 0xC000000000000000}, {0x0000, 0x0000000000000000}},
    {"-0 + -0 is -0", '+', {0x8000, 0x0000000000000000}, {0x8000, 0x0000000000000000}, {0x8000, 0x0000000000000000}},
    {"-0 - +0 is -0", '-', {0x8000, 0x0000000000000000}, {0x0000, 0x0000000000000000}, {0x8000, 0x0000000000000000}},
    {"+0 + -0 is +0", '+', {0x0000, 0x0000000000000000}, {0x8000, 0x0000000000000000}, {0x0000, 0x0000000000000000}},
    {"the largest doubled overflows",
     '+',
     {0x7FFE, 0xFFFFFFFFFFFFFFFF},
     {0x7FFE, 0xFFFFFFFFFFFFFFFF},
     {0x7FFF, 0x8000000000000000}},
    {"denormals add to the least normal",
     '+',
     {0x0000, 0x4000000000000000},
     {0x0000, 0x4000000000000000},
     {0x0001, 0x8000000000000000}},
    {"a pseudo-denormal comes out normal",
     '+',
     {0x0000, 0x8000000000000000},
     {0x0000, 0x0000000000000000},
     {0x0001, 0x8000000000000000}},
    {"infinity - infinity is the default NaN",
     '-',
     {0x7FFF, 0x8000000000000000},
     {0x7FFF, 0x8000000000000000},
     {0xFFFF, 0xC000000000000000}},
    {"of two quiet NaNs the larger significand",
     '+',
     {0xFFFF, 0xC000000000000001},
     {0x7FFF, 0xC000000000000002},
     {0x7FFF, 0xC000000000000002}},
    {"of equal significands the positive",
     '+',
     {0xFFFF, 0xC000000000000005},
     {0x7FFF, 0xC000000000000005},
     {0x7FFF, 0xC000000000000005}},
    {"a quiet NaN before a signalling one with more",
     '+',
     {0xFFFF, 0xC000000000000000},
     {0x7FFF, 0xBFFFFFFFFFFFFFFF},
     {0xFFFF, 0xC000000000000000}},
    {"a signalling NaN comes out quiet",
     '-',
     {0x3FFF, 0x8000000000000000},
     {0xFFFF, 0x8000000000000001},
     {0xFFFF, 0xC000000000000001}},
    {"an unnormal is an invalid operand, even beside a NaN",
     '+',
     {0x3FFF, 0x4000000000000000},
     {0x7FFF, 0xC000000000000001},
     {0xFFFF, 0xC000000000000000}},
    {"a pseudo-infinity is invalid",
     '+',
     {0x7FFF, 0x0000000000000000},
     {0x3FFF, 0x8000000000000000},
     {0xFFFF, 0xC000000000000000}},
    {"a product that is a tie, down to even",
     '*',
     {0x3FFF, 0x8000000080000000},
     {0x3FFF, 0x8000000080000000},
     {0x3FFF, 0x8000000100000000}},
    {"a product that is a tie, up to even",
     '*',
     {0x3FFF, 0x8000000080000000},
     {0x3FFF, 0x8000000180000000},
     {0x3FFF, 0x8000000200000002}},
    {"just below the least denormal rounds to it",
     '*',
     {0x0000, 0x0000000000000001},
     {0x3FFE, 0xFFFFFFFFFFFFFFFF},
     {0x0000, 0x0000000000000001}},
    {"half the least denormal is a tie to 0",
     '*',
     {0x0000, 0x0000000000000001},
     {0x3FFE, 0x8000000000000000},
     {0x0000, 0x0000000000000000}},
    {"three quarters of the least denormal",
     '*',
     {0x0000, 0x0000000000000001},
     {0x3FFE, 0xC000000000000000},
     {0x0000, 0x0000000000000001}},
    {"the least normal halved is a denormal",
     '*',
     {0x0001, 0x8000000000000000},
     {0x3FFE, 0x8000000000000000},
     {0x0000, 0x4000000000000000}},
    {"a tie below the least normal, up to it",
     '*',
     {0x0001, 0x8000000000000000},
     {0x3FFE, 0xFFFFFFFFFFFFFFFF},
     {0x0001, 0x8000000000000000}},
    {"the product that overflows",
     '*',
     {0x7FFE, 0x8000000000000000},
     {0x4000, 0x8000000000000000},
     {0x7FFF, 0x8000000000000000}},
    {"0 * -1 is -0", '*', {0x0000, 0x0000000000000000}, {0xBFFF, 0x8000000000000000}, {0x8000, 0x0000000000000000}},
    {"0 * infinity is the default NaN",
     '*',
     {0x0000, 0x0000000000000000},
     {0x7FFF, 0x8000000000000000},
     {0xFFFF, 0xC000000000000000}},
    {"one third", '/', {0x3FFF, 0x8000000000000000}, {0x4000, 0xC000000000000000}, {0x3FFD, 0xAAAAAAAAAAAAAAAB}},
    {"a quotient a hair above a midpoint",
     '/',
     {0x3FFF, 0xE20B72E0A8A276AA},
     {0x3FFF, 0x97B750923CEB3FFD},
     {0x3FFF, 0xBEB5ADD99445F556}},
    {"a quotient a hair below a midpoint",
     '/',
     {0x3FFF, 0xCC0359C5FCBE4A8F},
     {0x3FFF, 0xE3CBE1E459320DD7},
     {0x3FFE, 0xE545A4EC40E41AF3}},
    {"1 / -0 is -infinity",
     '/',
     {0x3FFF, 0x8000000000000000},
     {0x8000, 0x0000000000000000},
     {0xFFFF, 0x8000000000000000}},
    {"0 / 0 is the default NaN",
     '/',
     {0x0000, 0x0000000000000000},
     {0x0000, 0x0000000000000000},
     {0xFFFF, 0xC000000000000000}},
    {"infinity / infinity is the default NaN",
     '/',
     {0x7FFF, 0x8000000000000000},
     {0xFFFF, 0x8000000000000000},
     {0xFFFF, 0xC000000000000000}},
    {"a quotient that underflows to a denormal",
     '/',
     {0x0001, 0x8000000000000000},
     {0x4000, 0xC000000000000000},
     {0x0000, 0x2AAAAAAAAAAAAAAB}},
};

// Shared by SoftExtendedFloat and long double, so both get the same operation with the operands in
// the same order.
template <class Number>
Number applied(char operation, Number a, Number b) {
  switch (operation) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    // Any character other than the three above means division; the table writes it as '/'.
    default: return a / b;
  }
}

TEST(SoftExtendedFloat, GivesTheX87ResultOfEachHardOperation) {
  for (const BinaryCase& test : binaryCases) {
    // Comparing words keeps the NaN rows meaningful, since a NaN compared as a number equals
    // nothing, itself included.
    EXPECT_EQ(softWords(applied(test.operation, software(test.a), software(test.b))), test.result) << test.what;
#if defined(__x86_64__)
    EXPECT_EQ(hardwareWords(applied(test.operation, hardware(test.a), hardware(test.b))), test.result) << test.what;
#endif
  }
}

struct UnaryCase {
  const char* what;
  Words value, result;
};

// The exact square is 1.53125 * 2^61, which is 3.0625 * 2^60: an odd exponent has to lend a factor
// of two to the significand before it is halved, giving 1.75 * 2^30, or 401D:E000000000000000. The
// least denormal is 2^-16445, also odd, so its root is the square root of 2 times 2^-8223 and
// shares its significand with the root of 2.
const UnaryCase rootCases[] = {
    {"2", {0x4000, 0x8000000000000000}, {0x3FFF, 0xB504F333F9DE6484}},
    {"an exact square", {0x403C, 0xC400000000000000}, {0x401D, 0xE000000000000000}},
    {"-0 stays -0", {0x8000, 0x0000000000000000}, {0x8000, 0x0000000000000000}},
    {"-1 is the default NaN", {0xBFFF, 0x8000000000000000}, {0xFFFF, 0xC000000000000000}},
    {"a negative NaN is kept", {0xFFFF, 0xC000000000000001}, {0xFFFF, 0xC000000000000001}},
    {"the least denormal", {0x0000, 0x0000000000000001}, {0x1FE0, 0xB504F333F9DE6484}},
    {"the largest value", {0x7FFE, 0xFFFFFFFFFFFFFFFF}, {0x5FFE, 0xFFFFFFFFFFFFFFFF}},
    {"a root a hair below a midpoint", {0x3FFF, 0x9309B4883A8A624C}, {0x3FFF, 0x893069AE13074949}},
    {"a root a hair above a midpoint", {0x3FFF, 0xD22EA6CCD2AADCE4}, {0x3FFF, 0xA405B7A090A93B8F}},
};

TEST(SoftExtendedFloat, GivesTheX87SquareRoots) {
  for (const UnaryCase& test : rootCases) {
    EXPECT_EQ(softWords(softSquareRoot(software(test.value))), test.result) << test.what;
#if defined(__x86_64__)
    EXPECT_EQ(hardwareWords(hardwareSquareRoot(hardware(test.value))), test.result) << test.what;
#endif
  }
}

// The expected float is held as its bit pattern, so that the sign of a zero and the payload of a
// NaN are checked too.
struct FloatCase {
  const char* what;
  Words value;
  std::uint32_t result;
};

// A normal float keeps the top 24 significand bits, so the low 40 decide the rounding and
// 0x8000000000 is the tie. In 8000018000000000 the kept part is 800001, odd, and the tie goes up
// to 800002. Denormal floats keep fewer bits, counted in units of 2^-149: 3F6B:E000000000000000 is
// 1.75 * 2^-148, or 3.5 units, a tie that goes to 4. Rounding to 24 bits first and to the denormal
// unit afterwards could round twice and miss such results.
const FloatCase floatCases[] = {
    {"a tie to even, up", {0x3FFF, 0x8000018000000000}, 0x3F800002},
    {"a tie to even, down", {0x3FFF, 0x8000008000000000}, 0x3F800000},
    {"just above a tie", {0x3FFF, 0x8000008000000001}, 0x3F800001},
    {"half an ulp above the largest float overflows", {0x407E, 0xFFFFFF8000000000}, 0x7F800000},
    {"just below it stays the largest", {0x407E, 0xFFFFFF7FFFFFFFFF}, 0x7F7FFFFF},
    {"a denormal float from a tie, to even", {0x3F6B, 0xE000000000000000}, 0x00000004},
    {"half the least denormal float is a tie to 0", {0xBF69, 0x8000000000000000}, 0x80000000},
    {"just above it is the least denormal", {0xBF69, 0x8000000000000001}, 0x80000001},
    {"rounding up to the least normal float", {0x3F80, 0xFFFFFF8000000000}, 0x00800000},
    {"a NaN keeps the top of its payload", {0xFFFF, 0xC000030000000001}, 0xFFC00003},
    {"a signalling NaN comes out quiet", {0x7FFF, 0x8000010000000000}, 0x7FC00001},
    {"an unnormal is the default NaN", {0x3FFF, 0x4000000000000000}, 0xFFC00000},
    {"an extended denormal is 0", {0x8000, 0x0000000000000001}, 0x80000000},
};

TEST(SoftExtendedFloat, RoundsToFloatAsTheX87StoresOne) {
  for (const FloatCase& test : floatCases) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(softRoundedToFloat(software(test.value))), test.result) << test.what;
#if defined(__x86_64__)
    float stored;
    // The store to a 32-bit operand does the rounding. fstps also pops the stack, so "st" must be
    // listed as clobbered for the compiler to know that the input register is gone.
    asm("fstps %0" : "=m"(stored) : "t"(hardware(test.value)) : "st");
    EXPECT_EQ(std::bit_cast<std::uint32_t>(stored), test.result) << test.what;
#endif
  }
}

TEST(SoftExtendedFloat, WidensFloatsAndIntsExactly) {
  const struct {
    std::uint32_t value;
    Words result;
  } floats[] = {
      {0x7F800001, {0x7FFF, 0xC000010000000000}},  // a signalling NaN is quieted, as the x87 loads it
      {0xFFC00000, {0xFFFF, 0xC000000000000000}},
      {0x00000001, {0x3F6A, 0x8000000000000000}},  // the least denormal float
      {0x007FFFFF, {0x3F80, 0xFFFFFE0000000000}},  // the largest
      {0x80800000, {0xBF81, 0x8000000000000000}},
      {0x7F7FFFFF, {0x407E, 0xFFFFFF0000000000}},
      {0x80000000, {0x8000, 0x0000000000000000}},
      {0xFF800000, {0xFFFF, 0x8000000000000000}},
  };
  for (const auto& test : floats) {
    // Starting from the pattern lets the table name one particular NaN or zero. Denormal floats
    // become normal here, as the wider exponent reaches them: pattern 1 is 2^-149, with exponent
    // 3FFF - 149 = 3F6A.
    const auto value = std::bit_cast<float>(test.value);
    EXPECT_EQ(softWords(SoftExtendedFloat(value)), test.result) << std::hex << test.value;
#if defined(__x86_64__)
    EXPECT_EQ(hardwareWords(static_cast<long double>(value)), test.result) << std::hex << test.value;
#endif
  }
  // The magnitude of INT_MIN, 2^31, doesn't fit an int, so a conversion that negated the int
  // itself would overflow. INT_MAX has 31 one bits, all of which fit the significand.
  const struct {
    int value;
    Words result;
  } ints[] = {
      {INT_MIN, {0xC01E, 0x8000000000000000}}, {-1, {0xBFFF, 0x8000000000000000}},
      {INT_MAX, {0x401D, 0xFFFFFFFE00000000}}, {0, {0x0000, 0x0000000000000000}},
      {3, {0x4000, 0xC000000000000000}},
  };
  for (const auto& test : ints) {
    EXPECT_EQ(softWords(SoftExtendedFloat(test.value)), test.result) << test.value;
#if defined(__x86_64__)
    EXPECT_EQ(hardwareWords(static_cast<long double>(test.value)), test.result) << test.value;
#endif
  }
}

// The comparisons see values, not encodings: -0 equals +0, a pseudo-denormal
// equals the least normal it stands for; a NaN and an unsupported encoding
// are unordered.
TEST(SoftExtendedFloat, ComparesValues) {
  // The flags describe a against b. A row that is neither less, equal nor unordered means a > b,
  // as with -1 and the value one unit below it, where the larger significand belongs to the
  // smaller number.
  const struct {
    Words a, b;
    bool less, equal;
    bool unordered;
  } cases[] = {
      {{0x8000, 0}, {0x0000, 0}, false, true, false},
      {{0x0000, 0x8000000000000000}, {0x0001, 0x8000000000000000}, false, true, false},
      {{0x8000, 0x0000000000000001}, {0x0000, 0}, true, false, false},
      {{0xBFFF, 0x8000000000000000}, {0xBFFF, 0x8000000000000001}, false, false, false},
      {{0xFFFF, 0x8000000000000000}, {0x7FFE, 0xFFFFFFFFFFFFFFFF}, true, false, false},
      {{0x3FFF, 0x8000000000000000}, {0x3FFF, 0x8000000000000001}, true, false, false},
      {{0x7FFF, 0xC000000000000000}, {0x7FFF, 0xC000000000000000}, false, false, true},
      {{0x3FFF, 0x4000000000000000}, {0x3FFF, 0x4000000000000000}, false, false, true},
      {{0x7FFF, 0x0000000000000000}, {0x7FFF, 0x8000000000000000}, false, false, true},
  };
  for (const auto& test : cases) {
    const SoftExtendedFloat a = software(test.a), b = software(test.b);
    EXPECT_EQ(a < b, test.less) << test.a << " " << test.b;
    EXPECT_EQ(a == b, test.equal) << test.a << " " << test.b;
    // An unordered pair must be unequal, so != is true there while the other comparisons are
    // false.
    EXPECT_EQ(a != b, !test.equal) << test.a << " " << test.b;
    EXPECT_EQ(a <= b, test.less || test.equal) << test.a << " " << test.b;
    // Without the unordered flag, a NaN row would be expected to be greater, being neither less
    // nor equal.
    EXPECT_EQ(a > b, !test.unordered && !test.less && !test.equal) << test.a << " " << test.b;
    EXPECT_EQ(b<a, a> b) << test.a << " " << test.b;
#if defined(__x86_64__)
    const long double x = hardware(test.a), y = hardware(test.b);
    EXPECT_EQ(x < y, test.less) << test.a << " " << test.b;
    EXPECT_EQ(x == y, test.equal) << test.a << " " << test.b;
    EXPECT_EQ(x > y, !test.unordered && !test.less && !test.equal) << test.a << " " << test.b;
#endif
  }
}

// Negation flips the sign alone, of a NaN and of an unsupported encoding too.
TEST(SoftExtendedFloat, NegatesTheSignBitAlone) {
  // The parentheses around Words{...} keep the macro from splitting its arguments at the comma
  // inside the braces.
  EXPECT_EQ(softWords(-software({0x0000, 0})), (Words{0x8000, 0}));
  EXPECT_EQ(softWords(-software({0xFFFF, 0xC000000000000001})), (Words{0x7FFF, 0xC000000000000001}));
  // Subtracting from zero would not do for negation: an unnormal operand gives the default NaN in
  // arithmetic, and here its significand must survive.
  EXPECT_EQ(softWords(-software({0x3FFF, 0x4000000000000000})), (Words{0xBFFF, 0x4000000000000000}));
}

// The type every step uses, whichever form it has in this build.
TEST(ExtendedFloat, KeepsTheMeaningsOfItsOperations) {
  const ExtendedFloat two = extendedFromWords({0x4000, 0x8000000000000000});
  EXPECT_EQ(wordsOf(squareRoot(two)), (ExtendedWords{0x3FFF, 0xB504F333F9DE6484}));
  EXPECT_EQ(wordsOf(squareRoot(-two)), (ExtendedWords{0xFFFF, 0xC000000000000000}));
  EXPECT_EQ(wordsOf(absoluteValue(-two)), (ExtendedWords{0x4000, 0x8000000000000000}));
  EXPECT_EQ(wordsOf(extendedOf(0x1p-149f)), (ExtendedWords{0x3F6A, 0x8000000000000000}));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(roundedToFloat(extendedFromWords({0x407E, 0xFFFFFF7FFFFFFFFF}))), 0x7F7FFFFFu);
  // A value halfway between the largest float and the next power of two overflows, and the
  // infinity keeps the sign.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(roundedToFloat(extendedFromWords({0xC07E, 0xFFFFFF8000000000}))), 0xFF800000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(roundedToFloat(extendedFromWords({0x3FFF, 0x8000018000000000}))), 0x3F800002u);
  EXPECT_TRUE(isNaN(extendedFromWords({0x7FFF, 0xC000000000000000})));
  // Infinity shares the exponent 7FFF with the NaNs, so isNaN has to look at the significand as
  // well.
  EXPECT_FALSE(isNaN(extendedFromWords({0x7FFF, 0x8000000000000000})));
  EXPECT_FALSE(isFinite(extendedFromWords({0xFFFF, 0x8000000000000000})));
  EXPECT_TRUE(isFinite(extendedFromWords({0x7FFE, 0xFFFFFFFFFFFFFFFF})));
  const ExtendedFloat third = ExtendedFloat(1) / ExtendedFloat(3);
  EXPECT_EQ(wordsOf(third), (ExtendedWords{0x3FFD, 0xAAAAAAAAAAAAAAAB}));
  // The rounded third is (2^65 + 1) / 3 in units of 2^-65, so three times it is 1 + 2^-65. That is
  // a quarter of a unit in the last place above 1, and the product rounds back to exactly 1.
  EXPECT_EQ(wordsOf(third * 3), (ExtendedWords{0x3FFF, 0x8000000000000000}));
}

}  // namespace
}  // namespace tavir::arithmetic
