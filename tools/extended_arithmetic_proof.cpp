// Proves the software extended type (src/arithmetic/soft_extended_float)
// against the x87 it stands for, on x86-64: + - * / and square root, the
// comparisons, the conversions from float and int and the rounding to
// float, each compared bit for bit with the hardware's long double in 64-bit
// precision, rounding to nearest, every exception masked.
//
//   extended_arithmetic_proof [--count N] [--seed S] [--threads T]
//
// N cases per operation (default 10^6; a full run takes 10^9, and from 2^32
// on the conversions from float and int see every pattern), drawn from seed
// S (default 1) on T threads (default every hardware thread); the cases are
// the same whatever T. Operands come from every part of the format: the
// whole exponent range, the range the chart reaches (about 2^-30 to 2^8),
// floats widened, sparse and all-ones significands (ties and carries),
// constructed ties and near-ties of products, quotients and roots, long
// alignment shifts, exponents next to overflow and underflow, and the
// encodings the arithmetic never produces. Every pair of a table of special
// operands (zeros, denormals, infinities, NaNs, the extremes) is tried too.
//
// Prints each operation's counts, the kinds of result the x87 gave (zero,
// denormal, normal, infinity, NaN: what the run reached) and the first
// differences; exits 1 on any difference. A full run of 10^9 takes about
// two and a half minutes on 6 threads. The build with a deliberately faulty rounding
// (extended_arithmetic_proof_faulty) takes --fault ties-away or
// --fault dropped-sticky before the other options.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "arithmetic/extended_float.h"
#include "arithmetic/soft_extended_float.h"
#include "arithmetic/unsigned_128.h"
#include "platform/floating_point_environment.h"
#include "proof_run.h"

#ifdef TAVIR_FAULTY_ROUNDING
#include "rounding_fault.h"
#endif

namespace {

using tavir::arithmetic::SoftExtendedFloat;
using tavir::arithmetic::Unsigned128;

struct Words {
  std::uint16_t signAndExponent;
  std::uint64_t significand;
};

constexpr std::int32_t bias = 16383;
constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;

// The hardware's side.
long double hardware(Words words) {
  return tavir::arithmetic::longDoubleFromWords({words.signAndExponent, words.significand});
}
Words wordsIn(long double value) {
  const tavir::arithmetic::ExtendedWords words = tavir::arithmetic::wordsOfLongDouble(value);
  return {words.signAndExponent, words.significand};
}
SoftExtendedFloat software(Words words) {
  return SoftExtendedFloat::fromWords(words.signAndExponent, words.significand);
}
Words wordsIn(SoftExtendedFloat value) { return {value.signAndExponent(), value.significand()}; }

long double hardwareSquareRoot(long double value) {
  long double root;
  asm("fsqrt" : "=t"(root) : "0"(value));
  return root;
}
float hardwareToFloat(long double value) {
  // fstps: the conversion of an out-of-range value is undefined in C++.
  float stored;
  asm("fstps %0" : "=m"(stored) : "t"(value) : "st");
  return stored;
}

// splitmix64: small, fast, and good enough to spread operands.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t limit) { return next() % limit; }
  std::int32_t between(std::int32_t low, std::int32_t high) {
    return low +
           static_cast<std::int32_t>(below(static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low + 1)));
  }
  bool coin() { return (next() & 1) != 0; }
};

std::uint16_t signed16(Random& random, std::int32_t exponent) {
  return static_cast<std::uint16_t>((random.coin() ? 0x8000 : 0) | (exponent & 0x7FFF));
}

// A significand with its integer bit: random, sparse (a few bits: ties), or
// all ones but a few (carries).
std::uint64_t significandOf(Random& random) {
  switch (random.below(4)) {
    case 0: {
      std::uint64_t bits = integerBit;
      for (std::uint64_t i = random.below(4); i > 0; --i) bits |= std::uint64_t{1} << random.below(64);
      return bits;
    }
    case 1: {
      std::uint64_t bits = ~std::uint64_t{0};
      for (std::uint64_t i = random.below(3); i > 0; --i) bits &= ~(std::uint64_t{1} << random.below(63));
      return bits;
    }
    default: return random.next() | integerBit;
  }
}

// A finite operand at a biased exponent; from 0 down, the denormal it
// shifts to (or zero).
Words finiteAt(Random& random, std::int32_t exponent, std::uint64_t significand) {
  if (exponent >= 1) return {signed16(random, std::min(exponent, 0x7FFE)), significand};
  const std::int32_t shift = 1 - exponent;
  return {signed16(random, 0), shift >= 64 ? 0 : significand >> shift};
}

Words wholeRange(Random& random) { return finiteAt(random, random.between(-66, 0x7FFE), significandOf(random)); }
Words chartRange(Random& random) {
  return finiteAt(random, random.between(bias - 30, bias + 8), significandOf(random));
}
Words widenedFloat(Random& random, bool chart) {
  auto bits = static_cast<std::uint32_t>(random.next());
  if (chart) bits = (bits & 0x807FFFFF) | (static_cast<std::uint32_t>(random.between(127 - 30, 127 + 8)) << 23);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return wordsIn(static_cast<long double>(value));
}
Words anyEncoding(Random& random) { return {static_cast<std::uint16_t>(random.next()), random.next()}; }

// Operands no computation makes and every kind of special one.
const std::vector<Words>& specialOperands() {
  static const std::vector<Words> operands = [] {
    const std::vector<Words> positive = {
        {0x0000, 0},                        // zero
        {0x0000, 1},                        // least denormal
        {0x0000, 0x7FFFFFFFFFFFFFFF},       // largest denormal
        {0x0000, 0x4000000000000000},       // a denormal
        {0x0000, 0x8000000000000000},       // pseudo-denormal
        {0x0000, 0xFFFFFFFFFFFFFFFF},       // pseudo-denormal
        {0x0001, 0x8000000000000000},       // least normal
        {0x0001, 0x8000000000000001},       // above it
        {0x0001, 0xFFFFFFFFFFFFFFFF},       // below the next binade
        {0x3FFF, 0x8000000000000000},       // 1
        {0x3FFF, 0x8000000000000001},       // 1 + ulp
        {0x3FFE, 0xFFFFFFFFFFFFFFFF},       // 1 - ulp / 2
        {0x3FFF, 0xC000000000000000},       // 1.5
        {0x4000, 0x8000000000000000},       // 2
        {0x3FFF + 40, 0x8000000000000000},  // 2^40
        {0x3FFF - 64, 0x8000000000000000},  // 2^-64
        {0x407E, 0xFFFFFF0000000000},       // the largest float
        {0x407E, 0xFFFFFF8000000000},       // half an ulp above it
        {0x3F81, 0x8000000000000000},       // the least normal float
        {0x3F6A, 0x8000000000000000},       // the least denormal float
        {0x3F69, 0x8000000000000000},       // half of it
        {0x3F69, 0x8000000000000001},       // above half of it
        {0x7FFE, 0xFFFFFFFFFFFFFFFF},       // the largest value
        {0x7FFE, 0x8000000000000000},       // 2^16383
        {0x7FFF, 0x8000000000000000},       // infinity
        {0x7FFF, 0xC000000000000000},       // quiet NaN
        {0x7FFF, 0xC000000000000001},       // quiet NaN, payload 1
        {0x7FFF, 0xFFFFFFFFFFFFFFFF},       // quiet NaN, every bit
        {0x7FFF, 0x8000000000000001},       // signalling NaN
        {0x7FFF, 0xA000000000000000},       // signalling NaN
        {0x7FFF, 0x0000000000000000},       // pseudo-infinity
        {0x7FFF, 0x4000000000000000},       // pseudo-NaN
        {0x3FFF, 0x4000000000000000},       // unnormal
        {0x3FFF, 0x0000000000000000},       // pseudo-zero
        {0x0001, 0x0000000000000001},       // unnormal
    };
    std::vector<Words> both;
    for (const Words words : positive) {
      both.push_back(words);
      both.push_back({static_cast<std::uint16_t>(words.signAndExponent | 0x8000), words.significand});
    }
    return both;
  }();
  return operands;
}

Words special(Random& random) { return specialOperands()[random.below(specialOperands().size())]; }

// Two operands near each other: the same exponent or close (cancellation),
// or far apart (long alignment shifts and sticky bits).
std::pair<Words, Words> alignedPair(Random& random, bool chart) {
  const Words first = chart ? chartRange(random) : wholeRange(random);
  std::int32_t distance;
  switch (random.below(4)) {
    case 0: distance = random.between(-3, 3); break;
    case 1: distance = random.between(60, 68); break;
    case 2: distance = random.between(124, 132); break;
    default: distance = random.between(-200, 200); break;
  }
  const std::int32_t exponent = (first.signAndExponent & 0x7FFF) - distance;
  std::uint64_t significand = significandOf(random);
  if (random.below(3) == 0) significand = (first.significand | integerBit) + random.below(5) - 2;
  return {first, finiteAt(random, exponent, significand | integerBit)};
}

enum class Operation { add, subtract, multiply, divide, squareRoot, compare, toFloat, fromFloat, fromInt };
constexpr std::array operations = {Operation::add,     Operation::subtract,   Operation::multiply,
                                   Operation::divide,  Operation::squareRoot, Operation::compare,
                                   Operation::toFloat, Operation::fromFloat,  Operation::fromInt};

// Operands whose exact result lies next to the overflow or the underflow
// threshold: exponents that add up (products) or differ (quotients) to
// there, or both at one end (sums).
std::pair<Words, Words> nearEdges(Random& random, Operation operation) {
  const bool low = random.coin();
  if (operation == Operation::add || operation == Operation::subtract || operation == Operation::compare) {
    const auto edge = [&] { return low ? random.between(-66, 3) : random.between(0x7FFE - 2, 0x7FFE); };
    return {finiteAt(random, edge(), significandOf(random)), finiteAt(random, edge(), significandOf(random))};
  }
  const bool product = operation == Operation::multiply;
  const std::int32_t target = low ? random.between(-70, 3) : random.between(0x7FFE - 2, 0x7FFE + 2);
  const std::int32_t first = random.between(1, 0x7FFE);
  const std::int32_t second = product ? target + bias - first : first + bias - target;
  return {finiteAt(random, first, significandOf(random)), finiteAt(random, second, significandOf(random))};
}

unsigned bitLength(Unsigned128 value) { return static_cast<unsigned>(128 - countLeadingZeros(value)); }

std::uint64_t oddOfBits(Random& random, unsigned bits) {
  return (random.next() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1)) | 1;
}

// A product that is exactly halfway between two 64-bit significands (a
// 65-bit odd product of two odd factors), or within a few units of it.
std::pair<Words, Words> productTie(Random& random) {
  const unsigned split = random.between(2, 63);
  std::uint64_t u, v;
  do {
    u = oddOfBits(random, split);
    v = oddOfBits(random, 66 - split);
  } while (bitLength(Unsigned128::product(u, v)) != 65);
  if (random.coin()) v += random.below(5) - 2;
  v |= 1;
  const auto place = [](std::uint64_t factor) { return factor << std::countl_zero(factor); };
  const std::int32_t exponent = random.coin() ? random.between(bias - 40, bias + 40) : random.between(1, 0x7FFE);
  const std::int32_t other =
      random.coin() ? random.between(bias - 40, bias + 40) : random.between(-66, 0x8000) + bias - exponent;
  return {finiteAt(random, exponent, place(u)), finiteAt(random, other, place(v))};
}

// r * 2^-k modulo an odd m, r in (-m, m).
std::uint64_t timesInversePowerOfTwo(std::int64_t r, unsigned k, std::uint64_t m) {
  std::uint64_t x = r >= 0 ? static_cast<std::uint64_t>(r) : m - static_cast<std::uint64_t>(-r);
  for (unsigned i = 0; i < k; ++i) x = (x & 1) == 0 ? x / 2 : x / 2 + m / 2 + 1;
  return x;
}

std::int64_t smallOffset(Random& random) {
  const auto size = static_cast<std::int64_t>(random.below(std::uint64_t{1} << random.below(21)) + 1);
  return random.coin() ? size : -size;
}

// A quotient within a few parts in 2^128 of a midpoint between two 64-bit
// significands (or of a significand): A * 2^k = M * B + r with r small, so
// that A / B = M / 2^k + r / (B * 2^k). The dividend is r * 2^-k modulo
// the odd divisor, k being 64 where A >= B and 65 where A < B.
std::pair<Words, Words> quotientNearTie(Random& random) {
  std::uint64_t dividend = 0, divisor = 0;
  while (dividend == 0) {
    divisor = random.next() | integerBit | 1;
    const bool atLeast = random.coin();
    const std::uint64_t residue = timesInversePowerOfTwo(smallOffset(random), atLeast ? 64 : 65, divisor);
    if (atLeast && residue <= ~divisor) dividend = residue + divisor;
    if (!atLeast && residue >= integerBit) dividend = residue;
  }
  const std::int32_t exponent = random.coin() ? random.between(bias - 40, bias + 40) : random.between(1, 0x7FFE);
  const std::int32_t other = random.coin() ? random.between(bias - 40, bias + 40) : random.between(1, 0x7FFE);
  return {finiteAt(random, exponent, dividend), finiteAt(random, other, divisor)};
}

// An odd x with x^2 = c modulo 2^128, for c = 1 modulo 8 (Hensel's lifting,
// a bit at a time; the products wrap modulo 2^128).
Unsigned128 squareRootModuloPowerOfTwo(Unsigned128 c) {
  Unsigned128 x = 1;
  for (int bit = 3; bit < 127; ++bit) {
    if (((((x * x) - c) >> bit).low() & 1) != 0) x = x + (Unsigned128(1) << (bit - 1));
  }
  return x;
}

// A radicand whose root lies within a few parts in 2^128 of a midpoint
// between two 64-bit significands: a 65-bit odd m with m^2 = A * 2^L + c, c
// small, has sqrt(A * 2^L) = m - c / 2m nearly. m is a root of c modulo
// 2^66, of 65 bits. Or an exact square. The exponent has the parity
// that makes the root the midpoint's.
Words rootNearTie(Random& random) {
  std::int32_t exponent = random.coin() ? random.between(bias - 40, bias + 40) : random.between(1, 0x7FFD);
  std::uint64_t significand = 0;
  std::int32_t power = 0;  // the radicand is significand * 2^(exponent - bias - 63) ~ root^2 * 2^power
  if (random.below(4) == 0) {
    const std::uint64_t root = random.next() >> 32 | 0x80000000;
    const std::uint64_t square = root * root;
    const int shift = std::countl_zero(square);
    significand = square << shift;
    power = shift;
  } else {
    while (significand == 0) {
      const std::int64_t c = smallOffset(random) * 8 + 1;
      // c modulo 2^128, as a conversion to a wider unsigned integer gives it.
      const Unsigned128 wrapped(c < 0 ? ~std::uint64_t{0} : 0, static_cast<std::uint64_t>(c));
      const Unsigned128 root = squareRootModuloPowerOfTwo(wrapped);
      // m = +-root modulo 2^65 has m^2 = c modulo 2^66; it serves in
      // [2^64, 2^65), as 2^64 + low: m^2 = 2^128 + 2^65 low + low^2. The
      // bits from 64 up of m^2 - c, with the borrow or carry of c.
      const Unsigned128 m = (random.coin() ? root : Unsigned128(0) - root) & ((Unsigned128(1) << 65) - 1);
      if ((m >> 64) == 0) continue;
      const std::uint64_t low = m.low();
      const Unsigned128 lowSquare = Unsigned128::product(low, low);
      const Unsigned128 rest = lowSquare - wrapped;
      Unsigned128 upper = (Unsigned128(1) << 64) + (Unsigned128(low) << 1) + rest.high();
      if (c > 0 && lowSquare < wrapped) upper = upper - (Unsigned128(1) << 64);
      if (c < 0 && rest < lowSquare) upper = upper + (Unsigned128(1) << 64);
      // m^2 - c is upper * 2^64, and 2^66 divides it: its top 64 bits are
      // all of it.
      const unsigned length = bitLength(upper);
      significand = (upper >> static_cast<int>(length - 64)).low();
      power = static_cast<std::int32_t>(length);
    }
  }
  if (((exponent - bias - 63 - power) & 1) != 0) ++exponent;
  return {static_cast<std::uint16_t>(exponent), significand | integerBit};
}

// An extended value next to a float rounding boundary: 24 bits and a tie,
// or a tie give or take a unit, at exponents across the float range.
Words floatNearTie(Random& random) {
  const std::int32_t exponent = random.between(bias - 152, bias + 129);
  std::uint64_t significand = (random.next() | integerBit) & ~((std::uint64_t{1} << 40) - 1);
  const std::int32_t below = exponent < bias - 126 ? bias - 126 - exponent : 0;
  const unsigned tieBit = static_cast<unsigned>(std::min(39 + below, 63));
  significand |= std::uint64_t{1} << tieBit;
  significand &= ~((std::uint64_t{1} << tieBit) - 1);
  significand += random.below(5) - 2;
  return {signed16(random, exponent), significand | integerBit};
}

const char* nameOf(Operation operation) {
  switch (operation) {
    case Operation::add: return "add";
    case Operation::subtract: return "subtract";
    case Operation::multiply: return "multiply";
    case Operation::divide: return "divide";
    case Operation::squareRoot: return "square root";
    case Operation::compare: return "compare";
    case Operation::toFloat: return "to float";
    case Operation::fromFloat: return "from float";
    case Operation::fromInt: return "from int";
  }
  return "";
}

bool isBinary(Operation operation) {
  return operation == Operation::add || operation == Operation::subtract || operation == Operation::multiply ||
         operation == Operation::divide || operation == Operation::compare;
}

// The pair of operands of a binary operation's case.
std::pair<Words, Words> binaryOperands(Operation operation, Random& random) {
  switch (random.below(10)) {
    case 0: return {wholeRange(random), wholeRange(random)};
    case 1: return {chartRange(random), chartRange(random)};
    case 2: return {widenedFloat(random, random.coin()), widenedFloat(random, random.coin())};
    case 3: return alignedPair(random, random.coin());
    case 4: return nearEdges(random, operation);
    case 5:
      if (operation == Operation::multiply) return productTie(random);
      if (operation == Operation::divide) return quotientNearTie(random);
      return alignedPair(random, false);
    case 6: {
      // The same value twice, or in two encodings, or a neighbour.
      const Words first = random.coin() ? wholeRange(random) : special(random);
      Words second = first;
      if (random.coin()) second.significand += random.below(3) - 1;
      if (random.coin()) second.signAndExponent ^= 0x8000;
      return {first, second};
    }
    case 7:
      return random.coin() ? std::pair{special(random), wholeRange(random)}
                           : std::pair{wholeRange(random), special(random)};
    case 8: return {anyEncoding(random), random.coin() ? anyEncoding(random) : wholeRange(random)};
    default: return {chartRange(random), widenedFloat(random, true)};
  }
}

Words unaryOperand(Operation operation, Random& random) {
  const bool root = operation == Operation::squareRoot;
  Words operand;
  switch (random.below(6)) {
    case 0: operand = wholeRange(random); break;
    case 1: operand = chartRange(random); break;
    case 2: operand = root ? rootNearTie(random) : floatNearTie(random); break;
    case 3: return special(random);
    case 4: return anyEncoding(random);
    default: operand = root ? widenedFloat(random, random.coin()) : floatNearTie(random); break;
  }
  // Most roots of a number, not of a negative one.
  if (root && random.below(8) != 0) operand.signAndExponent &= 0x7FFF;
  return operand;
}

// Both sides' results, as words (comparisons and floats in the low bits).
struct Results {
  Words software;
  Words hardware;
};

Results binary(Operation operation, Words a, Words b) {
  const SoftExtendedFloat x = software(a), y = software(b);
  const long double p = hardware(a), q = hardware(b);
  switch (operation) {
    case Operation::add: return {wordsIn(x + y), wordsIn(p + q)};
    case Operation::subtract: return {wordsIn(x - y), wordsIn(p - q)};
    case Operation::multiply: return {wordsIn(x * y), wordsIn(p * q)};
    case Operation::divide: return {wordsIn(x / y), wordsIn(p / q)};
    default: {
      const auto mask = [](bool less, bool lessOrEqual, bool equal, bool greater, bool greaterOrEqual, bool unequal) {
        return static_cast<std::uint64_t>(less | lessOrEqual << 1 | equal << 2 | greater << 3 | greaterOrEqual << 4 |
                                          unequal << 5);
      };
      return {{0, mask(x<y, x <= y, x == y, x> y, x >= y, x != y)},
              {0, mask(p<q, p <= q, p == q, p> q, p >= q, p != q)}};
    }
  }
}

Results unary(Operation operation, Words a) {
  switch (operation) {
    case Operation::squareRoot: return {wordsIn(softSquareRoot(software(a))), wordsIn(hardwareSquareRoot(hardware(a)))};
    default:
      return {{0, std::bit_cast<std::uint32_t>(softRoundedToFloat(software(a)))},
              {0, std::bit_cast<std::uint32_t>(hardwareToFloat(hardware(a)))}};
  }
}

// The conversions' case i is the 32-bit pattern (i * odd + seed): every
// pattern once in 2^32 cases.
Results conversion(Operation operation, std::uint32_t pattern) {
  if (operation == Operation::fromFloat) {
    const auto value = std::bit_cast<float>(pattern);
    return {wordsIn(SoftExtendedFloat(value)), wordsIn(static_cast<long double>(value))};
  }
  const auto value = static_cast<std::int32_t>(pattern);
  return {wordsIn(SoftExtendedFloat(value)), wordsIn(static_cast<long double>(value))};
}

struct Difference {
  Words a, b;
  Results results;
};

// One operation's tally, shared by the threads.
// What the x87's results were, to show which parts of the format a run
// reached: zero, denormal, normal, infinity, NaN.
constexpr std::array kindNames = {"zero", "denormal", "normal", "infinity", "NaN"};
using Kinds = std::array<std::uint64_t, kindNames.size()>;

void countKind(Operation operation, Words result, Kinds& kinds) {
  if (operation == Operation::compare) return;
  std::uint32_t exponent, maximum;
  std::uint64_t fraction;
  if (operation == Operation::toFloat) {
    exponent = (result.significand >> 23) & 0xFF;
    maximum = 0xFF;
    fraction = result.significand & 0x7FFFFF;
  } else {
    exponent = result.signAndExponent & 0x7FFF;
    maximum = 0x7FFF;
    fraction = result.significand & ~integerBit;
  }
  const std::size_t kind = exponent == 0         ? (result.significand == 0 ? 0 : 1)
                           : exponent != maximum ? 2
                           : fraction == 0       ? 3
                                                 : 4;
  ++kinds[kind];
}

struct Tally {
  std::atomic<std::uint64_t> cases{0};
  std::atomic<std::uint64_t> differences{0};
  std::mutex kindsLock;
  Kinds kinds{};
  std::mutex firstLock;
  std::vector<Difference> first;

  void add(const Kinds& more) {
    const std::lock_guard lock(kindsLock);
    for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] += more[i];
  }

  void record(Operation operation, Words a, Words b, const Results& results, Kinds& seen) {
    countKind(operation, results.hardware, seen);
    const bool differs = results.software.signAndExponent != results.hardware.signAndExponent ||
                         results.software.significand != results.hardware.significand;
    if (!differs) return;
    differences.fetch_add(1, std::memory_order_relaxed);
    const std::lock_guard lock(firstLock);
    if (first.size() < 5) first.push_back({a, b, results});
  }
};

constexpr std::uint64_t blockSize = 1 << 16;

void runBlock(Operation operation, std::uint64_t seed, std::uint64_t block, std::uint64_t count, Tally& tally) {
  Random random{seed * 0x2545F4914F6CDD1D + block * 0x9E3779B97F4A7C15 + static_cast<std::uint64_t>(operation)};
  const std::uint64_t end = std::min(count, (block + 1) * blockSize);
  std::uint64_t done = 0;
  Kinds kinds{};
  for (std::uint64_t i = block * blockSize; i < end; ++i, ++done) {
    if (operation == Operation::fromFloat || operation == Operation::fromInt) {
      const auto pattern = static_cast<std::uint32_t>(i * 0x9E3779B1 + seed);
      tally.record(operation, {0, pattern}, {}, conversion(operation, pattern), kinds);
    } else if (isBinary(operation)) {
      const auto [a, b] = binaryOperands(operation, random);
      tally.record(operation, a, b, binary(operation, a, b), kinds);
    } else {
      const Words a = unaryOperand(operation, random);
      tally.record(operation, a, {}, unary(operation, a), kinds);
    }
  }
  tally.cases.fetch_add(done, std::memory_order_relaxed);
  tally.add(kinds);
}

// Every pair of special operands (every one, for the unary operations).
void runSpecials(Operation operation, Tally& tally) {
  const auto& operands = specialOperands();
  std::uint64_t done = 0;
  Kinds kinds{};
  for (const Words a : operands) {
    if (operation == Operation::fromFloat || operation == Operation::fromInt) break;
    if (!isBinary(operation)) {
      tally.record(operation, a, {}, unary(operation, a), kinds);
      ++done;
      continue;
    }
    for (const Words b : operands) {
      tally.record(operation, a, b, binary(operation, a, b), kinds);
      ++done;
    }
  }
  tally.cases.fetch_add(done, std::memory_order_relaxed);
  tally.add(kinds);
}

void printWords(Words words) {
  std::printf("%04x:%016llx", words.signAndExponent, static_cast<unsigned long long>(words.significand));
}

}  // namespace

int main(int argc, char** argv) {
  ProofOptions options{1000000, 1, std::max(1u, std::thread::hardware_concurrency())};
  int next = 1;
#ifdef TAVIR_FAULTY_ROUNDING
  const char* const usage = " --fault ties-away|dropped-sticky [--count N] [--seed S] [--threads T]";
  using tavir::arithmetic::softExtended::RoundingFault;
  using tavir::arithmetic::softExtended::roundingFault;
  if (argc >= 3 && std::string(argv[1]) == "--fault") {
    const std::string fault = argv[2];
    if (fault == "ties-away") roundingFault = RoundingFault::tiesAway;
    if (fault == "dropped-sticky") roundingFault = RoundingFault::droppedSticky;
    next = 3;
  }
  if (roundingFault == RoundingFault::none) next = -1;
#else
  const char* const usage = " [--count N] [--seed S] [--threads T]";
#endif
  if (next < 0 || !readProofOptions(argc, argv, options, {}, "--count", next)) {
    std::fprintf(stderr, "usage: %s%s\n", argv[0], usage);
    return 2;
  }
  const auto [count, seed, threads] = options;

  const auto start = std::chrono::steady_clock::now();
  std::uint64_t totalDifferences = 0;
  for (const Operation operation : operations) {
    Tally tally;
    std::atomic<std::uint64_t> nextBlock{0};
    const std::uint64_t blocks = (count + blockSize - 1) / blockSize;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        tavir::platform::setFloatingPointEnvironment();
        for (std::uint64_t block; (block = nextBlock.fetch_add(1)) < blocks;)
          runBlock(operation, seed, block, count, tally);
      });
    }
    for (auto& worker : workers) worker.join();
    tavir::platform::setFloatingPointEnvironment();
    runSpecials(operation, tally);
    std::sort(tally.first.begin(), tally.first.end(), [](const Difference& x, const Difference& y) {
      return std::pair{x.a.signAndExponent, x.a.significand} < std::pair{y.a.signAndExponent, y.a.significand};
    });
    std::printf("%-11s cases %llu, differences %llu", nameOf(operation),
                static_cast<unsigned long long>(tally.cases.load()),
                static_cast<unsigned long long>(tally.differences.load()));
    for (std::size_t i = 0; operation != Operation::compare && i < kindNames.size(); ++i) {
      std::printf("%s %s %llu", i == 0 ? ";" : ",", kindNames[i], static_cast<unsigned long long>(tally.kinds[i]));
    }
    std::printf("\n");
    for (const Difference& difference : tally.first) {
      std::printf("  ");
      printWords(difference.a);
      if (isBinary(operation)) {
        std::printf(" ");
        printWords(difference.b);
      }
      std::printf(": software ");
      printWords(difference.results.software);
      std::printf(", x87 ");
      printWords(difference.results.hardware);
      std::printf("\n");
    }
    totalDifferences += tally.differences.load();
  }
  std::printf("differences %llu, %.1f s on %u threads\n", static_cast<unsigned long long>(totalDifferences),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), threads);
  return totalDifferences == 0 ? 0 : 1;
}
