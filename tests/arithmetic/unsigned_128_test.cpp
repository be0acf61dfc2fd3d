/*
 * Checks the wrapping arithmetic, shifts, division, order and leading zeros of Unsigned128. The
 * fixed tests hold their operands and results mostly as plain pairs of words, which of() turns
 * into values, and where a named function and an operator do the same work, both must give the
 * tabled result. Two static assertions repeat a product and a quotient at compile time. The last
 * test draws operands from a small generator, takes them to the compiler's type with builtOf(),
 * computes there and brings the result back with ownOf() for comparison.
 */
#include "arithmetic/unsigned_128.h"

#include <cstdint>
#include <ostream>

#include <gtest/gtest.h>

// The 128-bit integer on hard cases whose results were worked out apart
// from it, on every target; where the compiler has its own 128-bit integer,
// also against it over many operands with long runs of ones and zeros, the
// carries' and the long division's corrections' cases.

namespace tavir::arithmetic {

// Stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup
// and prints failures readably. The halves come without leading zeros, so 1:5 means 2^64 + 5, and
// the stream is put back to decimal for the shift counts and other numbers written after it.
std::ostream& operator<<(std::ostream& out, const Unsigned128& value) {
  return out << std::hex << value.high() << ":" << value.low() << std::dec;
}

namespace {

// A plain aggregate, so that the tables can give 128-bit numbers as braced pairs, the more
// significant word first.
struct Halves {
  std::uint64_t high;
  std::uint64_t low;
};
Unsigned128 of(Halves halves) { return Unsigned128(halves.high, halves.low); }

// Chosen around the carry into the high half: 0xFFFFFFFF * 0x100000001 is (2^32 - 1)(2^32 + 1) =
// 2^64 - 1, which just fits the low half, while 2^32 * 2^32 is the first power to leave it.
TEST(Unsigned128, ProductsOfTwoWords) {
  const struct {
    std::uint64_t a;
    std::uint64_t b;
    Halves product;
  } cases[] = {
      {0x0000000000000000, 0x0000000000000000, {0x0000000000000000, 0x0000000000000000}},
      {0x0000000000000001, 0x0000000000000001, {0x0000000000000000, 0x0000000000000001}},
      {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, {0xFFFFFFFFFFFFFFFE, 0x0000000000000001}},
      {0xFFFFFFFFFFFFFFFF, 0x0000000000000002, {0x0000000000000001, 0xFFFFFFFFFFFFFFFE}},
      {0x0000000100000000, 0x0000000100000000, {0x0000000000000001, 0x0000000000000000}},
      {0x00000000FFFFFFFF, 0x0000000100000001, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      {0x123456789ABCDEF0, 0x0FEDCBA987654321, {0x0121FA00AD77D742, 0x2236D88FE5618CF0}},
      {0x8000000000000000, 0x8000000000000000, {0x4000000000000000, 0x0000000000000000}},
      {0x002386F26FC10000, 0x6765C793FA10079D, {0x000E596B7B0C643C, 0x7196D9CCD05D0000}},  // 10^16 * 5^27
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unsigned128::product(c.a, c.b), of(c.product)) << std::hex << c.a << " * " << c.b;
    // With both high halves zero nothing is cut off modulo 2^128, so the operator must give the
    // same full product as product().
    EXPECT_EQ(Unsigned128(c.a) * Unsigned128(c.b), of(c.product)) << std::hex << c.a << " * " << c.b;
  }
  // Modulo 2^128: (2^64 + 3) (2^64 + 5) = 8 * 2^64 + 15.
  EXPECT_EQ(Unsigned128(1, 3) * Unsigned128(1, 5), Unsigned128(8, 15));
  // All ones is -1 modulo 2^128, and its square is therefore 1.
  EXPECT_EQ(Unsigned128(~std::uint64_t{0}, ~std::uint64_t{0}) * Unsigned128(~std::uint64_t{0}, ~std::uint64_t{0}),
            Unsigned128(1));
}

// The results are modulo 2^128 in both directions: all ones + 1 is 0, and 0 - 1 is all ones. In
// 5:7 - 2:9 the low halves give 7 - 9 = 2^64 - 2 with a borrow, so the high half is 5 - 2 - 1 = 2.
TEST(Unsigned128, CarriesAndBorrowsCrossTheHalves) {
  const Unsigned128 allOnes(~std::uint64_t{0}, ~std::uint64_t{0});
  const struct {
    Unsigned128 a;
    Unsigned128 b;
    Unsigned128 sum;
    Unsigned128 difference;
  } cases[] = {
      {Unsigned128(0, ~std::uint64_t{0}), Unsigned128(1), Unsigned128(1, 0), Unsigned128(0, ~std::uint64_t{0} - 1)},
      {allOnes, Unsigned128(1), Unsigned128(0), Unsigned128(~std::uint64_t{0}, ~std::uint64_t{0} - 1)},
      {Unsigned128(1, 0), Unsigned128(0, 1), Unsigned128(1, 1), Unsigned128(0, ~std::uint64_t{0})},
      {Unsigned128(0), Unsigned128(1), Unsigned128(1), allOnes},
      {Unsigned128(5, 7), Unsigned128(2, 9), Unsigned128(7, 16), Unsigned128(2, ~std::uint64_t{0} - 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a + c.b, c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(c.a - c.b, c.difference) << c.a << " - " << c.b;
  }
}

TEST(Unsigned128, ShiftsAcrossTheHalves) {
  // Both the top and the bottom bit are set, so a bit lost at either end shows: a shift by 127
  // leaves just one of them.
  const Unsigned128 value(0x8123456789ABCDEF, 0xFEDCBA9876543211);
  const struct {
    // The counts lie at and around the word size. A 64-bit word can't be shifted by 64 in C++,
    // which makes 0 (whose complement is 64) and 64 the counts that a shift put together from two
    // words must treat apart.
    int shift;
    // For 63, the high word is the old high word's lowest bit moved to the top, joined with the
    // low word shifted right by one: 0x8000000000000000 | 0x7F6E5D4C3B2A1908 = 0xFF6E5D4C3B2A1908.
    Halves left;
    Halves right;
  } cases[] = {
      {0, {0x8123456789ABCDEF, 0xFEDCBA9876543211}, {0x8123456789ABCDEF, 0xFEDCBA9876543211}},
      {1, {0x02468ACF13579BDF, 0xFDB97530ECA86422}, {0x4091A2B3C4D5E6F7, 0xFF6E5D4C3B2A1908}},
      {4, {0x123456789ABCDEFF, 0xEDCBA98765432110}, {0x08123456789ABCDE, 0xFFEDCBA987654321}},
      {63, {0xFF6E5D4C3B2A1908, 0x8000000000000000}, {0x0000000000000001, 0x02468ACF13579BDF}},
      {64, {0xFEDCBA9876543211, 0x0000000000000000}, {0x0000000000000000, 0x8123456789ABCDEF}},
      {65, {0xFDB97530ECA86422, 0x0000000000000000}, {0x0000000000000000, 0x4091A2B3C4D5E6F7}},
      {127, {0x8000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000001}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value << c.shift, of(c.left)) << "<< " << c.shift;
    EXPECT_EQ(value >> c.shift, of(c.right)) << ">> " << c.shift;
  }
}

// In each row the dividend is quotient * divisor + remainder, with the remainder below the
// divisor; no divisor is zero. An estimate that needs correcting: 0x3000000000:0x3039 by 1:1
// suggests 0x3000000000 from the high words, but that times 1:1 has the low half 0x3000000000,
// more than 0x3039. The quotient is one less, 0x2FFFFFFFFF.
TEST(Unsigned128, DivisionByOneOrTwoWords) {
  const struct {
    Halves dividend;
    Halves divisor;
    Halves quotient;
    Halves remainder;
  } cases[] = {
      // A one-word divisor: one long division, or two when the quotient
      // needs both words.
      {{0x8000000000000000, 0x0000000000000000}, {0, 3}, {0x2AAAAAAAAAAAAAAA, 0xAAAAAAAAAAAAAAAA}, {0, 2}},
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0, 0xFFFFFFFFFFFFFFFF}, {1, 1}, {0, 0}},
      {{0x0000000000000000, 0x0000000000003039}, {0, 7}, {0, 0x6E3}, {0, 4}},
      {{0x0000000000000005, 0x0000000000000000}, {0, 0x8000000000000001}, {0, 9}, {0, 0x7FFFFFFFFFFFFFF7}},
      {{0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF},
       {0, 0xFFFFFFFFFFFFFFFF},
       {0, 0xFFFFFFFFFFFFFFFF},
       {0, 0xFFFFFFFFFFFFFFFE}},
      {{0x7FFFFFFFFFFFFFFF, 0x8000000000000000}, {0, 0x8000000000000001}, {0, 0xFFFFFFFFFFFFFFFD}, {0, 3}},
      {{1, 0}, {0, 1}, {1, 0}, {0, 0}},
      // Two words: the quotient fits one, its estimate is corrected.
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
       {0x000000000000152D, 0x02C7E14AF6800000},  // 10^23
       {0, 0x000C16D9A0095928},
       {0x0000000000000D70, 0x5B3F1216FBFFFFFF}},
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {1, 0}, {0, 0xFFFFFFFFFFFFFFFF}, {0, 0xFFFFFFFFFFFFFFFF}},
      {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0, 1}, {0, 0}},
      {{0x8000000000000000, 5}, {0x8000000000000000, 3}, {0, 1}, {0, 2}},
      {{0x4B3B4CA85A86C47A, 0x098A224000000007},  // 10^38 + 7
       {0x0000000000000005, 0x6BC75E2D63100000},  // 10^20
       {0, 0x0DE0B6B3A7640000},
       {0, 7}},
      {{0xFFFFFFFFFFFFFFFF, 0}, {0x8000000000000000, 1}, {0, 1}, {0x7FFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF}},
      {{0x0000003000000000, 0x3039}, {1, 1}, {0, 0x0000002FFFFFFFFF}, {0, 0xFFFFFFD00000303A}},
      {{0x8000000000000000, 1}, {0x8000000000000000, 0}, {0, 1}, {0, 1}},
      {{0, 5}, {1, 0}, {0, 0}, {0, 5}},
  };
  for (const auto& c : cases) {
    const Unsigned128::Division division = Unsigned128::divided(of(c.dividend), of(c.divisor));
    EXPECT_EQ(division.quotient, of(c.quotient)) << of(c.dividend) << " / " << of(c.divisor);
    EXPECT_EQ(division.remainder, of(c.remainder)) << of(c.dividend) << " % " << of(c.divisor);
    // The operators must agree with the pair that divided() returns in one call.
    EXPECT_EQ(of(c.dividend) / of(c.divisor), of(c.quotient));
    EXPECT_EQ(of(c.dividend) % of(c.divisor), of(c.remainder));
  }
}

// The high half decides and the low one counts only when the high ones are equal: 2:0 is above
// 1:0xFFFFFFFFFFFFFFFF.
TEST(Unsigned128, OrderAndLeadingZeros) {
  EXPECT_LT(Unsigned128(0, ~std::uint64_t{0}), Unsigned128(1, 0));
  EXPECT_LT(Unsigned128(1, 0), Unsigned128(1, 1));
  EXPECT_GT(Unsigned128(2, 0), Unsigned128(1, ~std::uint64_t{0}));
  EXPECT_EQ(Unsigned128(7), Unsigned128(0, 7));
  EXPECT_NE(Unsigned128(1, 7), Unsigned128(0, 7));
  const struct {
    Halves value;
    // Zero has no set bit and counts as 128. For 1:0 the set bit is bit 64, with 63 zeros above
    // it.
    int zeros;
  } cases[] = {{{0, 0}, 128}, {{0, 1}, 127}, {{0, 0x8000000000000000}, 64}, {{1, 0}, 63}, {{0x8000000000000000, 0}, 0}};
  for (const auto& c : cases) EXPECT_EQ(countLeadingZeros(of(c.value)), c.zeros) << of(c.value);
}

// The tables hold in constant evaluation too: the decimal conversion builds
// its powers of ten there.
static_assert(Unsigned128::product(0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF) == Unsigned128(0xFFFFFFFFFFFFFFFE, 1));
// The divisor is 10^23, as in the division table. The build stops if this division can't be
// evaluated at compile time or gives another quotient.
static_assert(Unsigned128(0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF) / Unsigned128(0x152D, 0x02C7E14AF6800000) ==
              Unsigned128(0x000C16D9A0095928));

#ifdef __SIZEOF_INT128__
using Built = unsigned __int128;

// The cast has to come before the shift, since shifting a 64-bit word by 64 is undefined.
Built builtOf(Unsigned128 value) { return (static_cast<Built>(value.high()) << 64) | value.low(); }
Unsigned128 ownOf(Built value) {
  return Unsigned128(static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value));
}

// Words of runs of ones and zeros, from a fixed seed: the cases where a
// carry, a borrow or a quotient digit's correction happens, far more often
// than among uniform words.
class Operands {
 public:
  // The shape picks one of four kinds: an unshaped word, ones from some bit upwards (a shift by 4
  // gives 0xFFFFFFFFFFFFFFF0), a word of random length, or a neighbour of a power of two (for 2^8:
  // 0xFF, 0x100 or 0x101). Shift counts stay below 64, where the shifts are defined.
  std::uint64_t word() {
    const std::uint64_t shape = next();
    switch (shape % 4) {
      case 0: return next();
      case 1: return ~std::uint64_t{0} << (next() % 64);
      case 2: return next() >> (next() % 64);
      default: return (std::uint64_t{1} << (next() % 64)) + (next() % 3) - 1;
    }
  }
  // Chooses among a zero high half, a shortened one and a full one, so that the division meets
  // one-word and two-word divisors and operands of unequal length.
  Unsigned128 value() {
    const std::uint64_t width = next() % 3;
    if (width == 0) return Unsigned128(word());
    return Unsigned128(width == 1 ? word() >> (next() % 64) : word(), word());
  }
  // Stays within 0 to 127: the compiler's type has no defined shift by 128.
  int shift() { return static_cast<int>(next() % 128); }

 private:
  // A linear congruential step modulo 2^64. The low bits of such a state repeat quickly, the
  // lowest just alternates, and the callers take small remainders from them, so higher bits are
  // mixed in before the value is returned.
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005 + 1442695040888963407;
    return state_ ^ (state_ >> 29);
  }
  std::uint64_t state_ = 34;
};

// ASSERT rather than EXPECT, so that the first difference ends the test instead of flooding the
// output from 200,000 rounds.
TEST(Unsigned128, AsTheCompilersOwnOverManyOperands) {
  Operands operands;
  for (int i = 0; i < 200'000; ++i) {
    const Unsigned128 a = operands.value();
    const Unsigned128 b = operands.value();
    const int shift = operands.shift();
    ASSERT_EQ(a + b, ownOf(builtOf(a) + builtOf(b))) << a << " + " << b;
    ASSERT_EQ(a - b, ownOf(builtOf(a) - builtOf(b))) << a << " - " << b;
    ASSERT_EQ(a * b, ownOf(builtOf(a) * builtOf(b))) << a << " * " << b;
    // Widening one operand makes the compiler multiply in 128 bits; two plain words would wrap at
    // 64.
    ASSERT_EQ(Unsigned128::product(a.low(), b.low()), ownOf(static_cast<Built>(a.low()) * b.low())) << a << " * " << b;
    ASSERT_EQ(a << shift, ownOf(builtOf(a) << shift)) << a << " << " << shift;
    ASSERT_EQ(a >> shift, ownOf(builtOf(a) >> shift)) << a << " >> " << shift;
    ASSERT_EQ(a < b, builtOf(a) < builtOf(b)) << a << " < " << b;
    // The generator can give zero, for instance 2^0 - 1 in a value of one word, and the compiler's
    // division by zero is undefined.
    if (b != Unsigned128(0)) {
      const Unsigned128::Division division = Unsigned128::divided(a, b);
      ASSERT_EQ(division.quotient, ownOf(builtOf(a) / builtOf(b))) << a << " / " << b;
      ASSERT_EQ(division.remainder, ownOf(builtOf(a) % builtOf(b))) << a << " % " << b;
    }
  }
}
#endif

}  // namespace
}  // namespace tavir::arithmetic
