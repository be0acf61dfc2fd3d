// Proves the decimal conversion (src/arithmetic/decimal_to_extended) and the
// rounding to double after it (src/arithmetic/extended_to_double):
// - every decimal, given as up to 40 digits (and, where it has at most 19,
//   as the 64-bit whole number the replies pass too), converts to the bits
//   MPFR gives at a 64-bit significand with x87's exponent range and
//   denormals, and to those of the C library's strtold, "nothing" standing
//   for an overflow;
// - every converted value, and random extended values whose low bits sit on
//   and next to a double tie, round to double as the processor's conversion
//   does.
//
//   decimal_conversion_proof [--count N] [--seed S] [--threads T]
//
// The inputs, for N random replies (default 20000):
// - N random replies of 1 to 40 significant digits: a quarter with a value
//   in the float range, most over the whole extended range and past both of
//   its ends, some with exponents out to 100000;
// - N/4 midpoints between adjacent extended values that are decimals of at
//   most 40 significant digits (those lie between 2^35 and 2^223, see
//   checkRandomMidpoint()), each with its neighbours one unit up and
//   down in its own last place and in the 40th digit, and its first 19
//   digits as a reply would keep them, and one unit above those;
// - N/4 midpoints anywhere in the range, the denormals and the one between
//   the largest value and the overflow included, written out to 20 to 40
//   digits rounded down and up: the decimals of that length nearest the tie;
// - N/4 random extended values for the rounding to double alone.
// The work is cut into blocks, each drawn from its own seed, so that the
// inputs do not depend on the thread count. Exits 1 on any difference.
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "arithmetic/decimal_to_extended.h"
#include "arithmetic/extended_float.h"
#include "arithmetic/extended_to_double.h"
#include "proof_run.h"

namespace {

using tavir::arithmetic::decimalDigitsToExtended;
using tavir::arithmetic::decimalToExtended;
using tavir::arithmetic::ExtendedFloat;
using tavir::arithmetic::extendedFromWords;
using tavir::arithmetic::ExtendedWords;
using tavir::arithmetic::roundedToDouble;
using tavir::arithmetic::wordsOf;

using Result = std::optional<ExtendedWords>;  // nothing: an overflow

struct Counts {
  std::uint64_t replies = 0;      // conversions checked
  std::uint64_t ties = 0;         // of them exact midpoints
  std::uint64_t overflows = 0;    // of them beyond the range
  std::uint64_t denormals = 0;    // of them below the normal range, zero included
  std::uint64_t narrowings = 0;   // roundings to double checked
  std::uint64_t differences = 0;  // from MPFR, strtold, the other form or the processor

  void add(const Counts& o) {
    replies += o.replies;
    ties += o.ties;
    overflows += o.overflows;
    denormals += o.denormals;
    narrowings += o.narrowings;
    differences += o.differences;
  }
};

std::mutex reportLock;
std::atomic<int> reported{0};

void report(const std::string& what) {
  if (reported.fetch_add(1) >= 20) return;
  const std::lock_guard<std::mutex> lock(reportLock);
  std::printf("%s\n", what.c_str());
}

std::string shown(const Result& r) {
  if (!r) return "overflow";
  char text[48];
  std::snprintf(text, sizeof text, "%04X:%016llX", r->signAndExponent, static_cast<unsigned long long>(r->significand));
  return text;
}

Result wordsOfOptional(const std::optional<ExtendedFloat>& value) {
  if (!value) return std::nullopt;
  return wordsOf(*value);
}

// MPFR's value at a 64-bit significand, with the x87 format's exponent range
// (MPFR counts its exponents for a significand in [1/2, 1)) and its
// denormals; the exponent range is set only around the conversion, since the
// other inputs are made over MPFR's own wide one.
class Reference {
 public:
  Reference() { mpfr_init2(value_, 64); }
  ~Reference() { mpfr_clear(value_); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  Result convert(const std::string& text) {
    const mpfr_exp_t savedMin = mpfr_get_emin();
    const mpfr_exp_t savedMax = mpfr_get_emax();
    mpfr_set_emin(-16444);  // the smallest denormal, 2^-16445
    mpfr_set_emax(16384);
    const int ternary = mpfr_strtofr(value_, text.c_str(), nullptr, 10, MPFR_RNDN);
    mpfr_subnormalize(value_, ternary, MPFR_RNDN);
    Result result;
    if (!mpfr_inf_p(value_)) result = wordsOfValue();
    mpfr_set_emin(savedMin);
    mpfr_set_emax(savedMax);
    return result;
  }

 private:
  ExtendedWords wordsOfValue() {
    if (mpfr_zero_p(value_)) return {0, 0};
    mpz_t whole;
    mpz_init(whole);
    const long exponent = mpfr_get_z_2exp(whole, value_);  // value = whole * 2^exponent, 64 bits
    const std::uint64_t significand = mpz_get_ui(whole);
    mpz_clear(whole);
    if (exponent + 63 >= -16382) return {static_cast<std::uint16_t>(exponent + 63 + 16383), significand};
    return {0, significand >> (-16445 - exponent)};
  }

  mpfr_t value_;
};

Result fromStrtold(const std::string& text) {
  errno = 0;
  const long double value = std::strtold(text.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return wordsOf(value);
}

// The rounding to double against the processor's.
void checkNarrowing(ExtendedFloat value, Counts& counts) {
  ++counts.narrowings;
  const std::optional<double> ours = roundedToDouble(value);
  const double processor = static_cast<double>(value);
  const bool same = ours ? std::bit_cast<std::uint64_t>(*ours) == std::bit_cast<std::uint64_t>(processor)
                         : std::isinf(processor) || std::isnan(processor);
  if (!same) {
    ++counts.differences;
    char text[160];
    std::snprintf(text, sizeof text, "to double %s: %a, processor %a", shown(wordsOf(value)).c_str(),
                  ours ? *ours : INFINITY, processor);
    report(text);
  }
}

// digits (1 to 40 of them, the first not zero) times 10^exponent.
void checkReply(const std::string& digits, long exponent, Reference& reference, Counts& counts) {
  ++counts.replies;
  const std::string text = digits + "e" + std::to_string(exponent);
  const Result ours = wordsOfOptional(decimalDigitsToExtended(digits, exponent));
  const Result mpfr = reference.convert(text);
  const Result library = fromStrtold(text);
  bool same = ours == mpfr && ours == library;
  if (digits.size() <= 19) same = same && wordsOfOptional(decimalToExtended(std::stoull(digits), exponent)) == ours;
  if (!ours) {
    ++counts.overflows;
  } else {
    if ((ours->signAndExponent & 0x7FFF) == 0) ++counts.denormals;
    checkNarrowing(extendedFromWords(*ours), counts);
  }
  if (!same) {
    ++counts.differences;
    report(text + ": ours " + shown(ours) + ", MPFR " + shown(mpfr) + ", strtold " + shown(library));
  }
}

std::string decimalOf(const mpz_t whole) {
  std::vector<char> text(mpz_sizeinbase(whole, 10) + 2);
  mpz_get_str(text.data(), 10, whole);
  return text.data();
}

// whole * 10^exponent with the whole number's trailing zeros moved into the
// exponent.
void stripTrailingZeros(std::string& digits, long& exponent) {
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
}

// digits + delta (delta +1 or -1) at the same exponent; nothing where that
// leaves no significant digit.
std::optional<std::string> unitAway(const std::string& digits, int delta) {
  mpz_t whole;
  mpz_init_set_str(whole, digits.c_str(), 10);
  if (delta > 0) {
    mpz_add_ui(whole, whole, 1);
  } else {
    mpz_sub_ui(whole, whole, 1);
  }
  std::optional<std::string> result;
  if (mpz_sgn(whole) > 0) result = decimalOf(whole);
  mpz_clear(whole);
  return result;
}

void checkNeighbours(const std::string& digits, long exponent, Reference& reference, Counts& counts) {
  for (const int delta : {-1, 1}) {
    const std::optional<std::string> near = unitAway(digits, delta);
    if (near && near->size() <= 40) checkReply(*near, exponent, reference, counts);
  }
}

// A tie, its neighbours in its last place and in the 40th digit, and the
// 19 digits a reply keeps of it.
void checkMidpoint(std::string digits, long exponent, Reference& reference, Counts& counts) {
  stripTrailingZeros(digits, exponent);
  if (digits.size() > 40) return;
  checkReply(digits, exponent, reference, counts);
  ++counts.ties;
  checkNeighbours(digits, exponent, reference, counts);
  if (digits.size() < 40) {
    const long padding = 40 - static_cast<long>(digits.size());
    checkNeighbours(digits + std::string(padding, '0'), exponent - padding, reference, counts);
  }
  if (digits.size() > 19) {
    const std::string kept = digits.substr(0, 19);
    const long keptExponent = exponent + static_cast<long>(digits.size()) - 19;
    checkReply(kept, keptExponent, reference, counts);
    checkReply(*unitAway(kept, 1), keptExponent, reference, counts);
  }
}

// A midpoint (2s + 1) * 2^p of two adjacent extended values of the binade
// [2^(p+64), 2^(p+65)), s in [2^63, 2^64), whose decimal has at most 40
// significant digits. For p < 0 it is (2s + 1) * 5^-p * 10^p, of 20
// digits and 0.7 more for each step of p: p from -29 on. Above, (2s + 1) *
// 2^p loses a trailing zero to each factor 5 of 2s + 1 that meets a factor
// 2: 2s + 1 = k * 5^t gives k * 2^(p - t) * 10^t, up to p = 158 (3 * 5^27
// * 2^158 = 3 * 2^131 * 10^27).
void checkRandomMidpoint(std::mt19937_64& random, Reference& reference, Counts& counts) {
  mpz_t whole;
  mpz_init(whole);
  std::string digits;
  long exponent = 0;
  if (random() % 4 == 0) {
    const long p = -static_cast<long>(1 + random() % 29);
    const std::uint64_t s = random() | (std::uint64_t{1} << 63);
    mpz_set_ui(whole, s);
    mpz_mul_2exp(whole, whole, 1);
    mpz_add_ui(whole, whole, 1);
    mpz_t power;
    mpz_init(power);
    mpz_ui_pow_ui(power, 5, static_cast<unsigned long>(-p));
    mpz_mul(whole, whole, power);
    mpz_clear(power);
    digits = decimalOf(whole);
    exponent = p;
  } else {
    // An odd k with k * 5^t in [2^64 + 1, 2^65 - 1].
    const unsigned long t = random() % 28;
    mpz_t power, low, high, k;
    mpz_inits(power, low, high, k, nullptr);
    mpz_ui_pow_ui(power, 5, t);
    mpz_set_ui(low, 1);
    mpz_mul_2exp(low, low, 64);
    mpz_cdiv_q(low, low, power);  // k at least this
    mpz_set_ui(high, 1);
    mpz_mul_2exp(high, high, 65);
    mpz_sub_ui(high, high, 1);
    mpz_fdiv_q(high, high, power);  // and at most this
    mpz_sub(k, high, low);
    mpz_add_ui(k, k, 1);
    const std::uint64_t span = mpz_get_ui(k);  // below 2^65 / 5^t, and t = 0 gives 2^64: wraps to 0
    const std::uint64_t offset = span == 0 ? random() : random() % span;
    mpz_add_ui(k, low, offset);
    if (mpz_even_p(k) && mpz_cmp(k, high) < 0) {
      mpz_add_ui(k, k, 1);
    } else if (mpz_even_p(k)) {
      mpz_sub_ui(k, k, 1);
    }
    // k * 2^shift * 10^t keeps to 40 digits while k * 2^shift < 10^40.
    mpz_ui_pow_ui(high, 10, 40);
    unsigned long widest = 0;
    for (mpz_mul_2exp(low, k, 1); mpz_cmp(low, high) < 0; mpz_mul_2exp(low, low, 1)) ++widest;
    const unsigned long p = t + random() % (widest + 1);
    mpz_mul(whole, k, power);
    mpz_mul_2exp(whole, whole, p);
    mpz_clears(power, low, high, k, nullptr);
    digits = decimalOf(whole);
    exponent = 0;
  }
  mpz_clear(whole);
  checkMidpoint(digits, exponent, reference, counts);
}

// A midpoint anywhere: in a random normal binade, among the denormals, or
// the one between the largest value and the overflow; written out to 20 to
// 40 digits rounded down and rounded up.
void checkWrittenOutMidpoint(std::mt19937_64& random, Reference& reference, Counts& counts) {
  mpfr_t midpoint;
  mpfr_init2(midpoint, 66);
  const unsigned kind = random() % 16;
  std::uint64_t s = random();
  long unitExponent = -16445;  // of the two neighbours' last bit
  if (kind == 0) {
    s = ~std::uint64_t{0};  // the largest value and 2^16384
    unitExponent = 16383 - 63;
  } else if (kind < 4) {
    s >>= 1 + random() % 63;  // a denormal, of any size
  } else {
    s |= std::uint64_t{1} << 63;
    unitExponent = -16382 - 63 + static_cast<long>(random() % (16383 + 16382 + 1));
  }
  mpfr_set_ui(midpoint, s, MPFR_RNDN);  // exact: 66 bits
  mpfr_mul_2ui(midpoint, midpoint, 1, MPFR_RNDN);
  mpfr_add_ui(midpoint, midpoint, 1, MPFR_RNDN);
  mpfr_mul_2si(midpoint, midpoint, unitExponent - 1, MPFR_RNDN);
  const std::size_t length = 20 + random() % 21;
  for (const mpfr_rnd_t direction : {MPFR_RNDD, MPFR_RNDU}) {
    std::vector<char> text(length + 8);
    mpfr_exp_t decimalExponent = 0;  // the value is 0.digits * 10^decimalExponent
    mpfr_get_str(text.data(), &decimalExponent, 10, length, midpoint, direction);
    std::string digits = text.data();
    long exponent = decimalExponent - static_cast<long>(length);
    stripTrailingZeros(digits, exponent);
    checkReply(digits, exponent, reference, counts);
  }
  mpfr_clear(midpoint);
}

// 1 to 40 random digits, the first not zero.
std::string randomDigits(std::mt19937_64& random) {
  const std::size_t length = 1 + random() % 40;
  std::string digits(length, '0');
  digits[0] = static_cast<char>('1' + random() % 9);
  for (std::size_t i = 1; i < length; ++i) digits[i] = static_cast<char>('0' + random() % 10);
  return digits;
}

void checkRandomReply(std::mt19937_64& random, Reference& reference, Counts& counts) {
  const std::string digits = randomDigits(random);
  // The exponent of the first digit: in the float range, over the extended
  // range and a little past both ends, or anywhere a reply's can be.
  const unsigned kind = random() % 8;
  long leading = 0;
  if (kind < 2) {
    leading = -50 + static_cast<long>(random() % 96);
  } else if (kind < 7) {
    leading = -4975 + static_cast<long>(random() % (4975 + 4945 + 1));
  } else {
    leading = -100000 + static_cast<long>(random() % 200001);
  }
  checkReply(digits, leading - static_cast<long>(digits.size()) + 1, reference, counts);
}

// A random extended value, its lowest 11 bits (what a double drops) often on
// or beside a tie.
void checkRandomNarrowing(std::mt19937_64& random, Counts& counts) {
  std::uint64_t significand = random();
  const std::uint64_t lowBits[] = {0x400, 0x3FF, 0x401, 0x000, 0x7FF};
  const unsigned pick = random() % 8;
  if (pick < 5) significand = (significand & ~std::uint64_t{0x7FF}) | lowBits[pick];
  // Half over the whole range, half near the double range's ends, where its
  // denormals and its overflow are.
  std::uint16_t exponent = 0;
  if (random() % 2 == 0) {
    exponent = static_cast<std::uint16_t>(random() % 0x7FFF);
  } else {
    const int end = random() % 2 == 0 ? 16383 - 1022 - 60 : 16383 + 1023 - 5;
    exponent = static_cast<std::uint16_t>(end + static_cast<int>(random() % 70));
  }
  // The integer bit as the format wants it: set exactly above the denormals.
  constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;
  significand = exponent == 0 ? significand & ~integerBit : significand | integerBit;
  checkNarrowing(extendedFromWords({exponent, significand}), counts);
  checkNarrowing(extendedFromWords({static_cast<std::uint16_t>(exponent | 0x8000), significand}), counts);
}

constexpr std::uint64_t blockSize = 4096;

Counts runBlock(std::uint64_t block, std::uint64_t count, std::uint64_t seed) {
  std::seed_seq seeds{seed, block};
  std::mt19937_64 random(seeds);
  Reference reference;
  Counts counts;
  const std::uint64_t first = block * blockSize;
  const std::uint64_t last = std::min(first + blockSize, count);
  for (std::uint64_t i = first; i < last; ++i) {
    checkRandomReply(random, reference, counts);
    if (i % 4 == 0) {
      checkRandomMidpoint(random, reference, counts);
      checkWrittenOutMidpoint(random, reference, counts);
      checkRandomNarrowing(random, counts);
    }
  }
  return counts;
}

Counts run(std::uint64_t count, std::uint64_t seed, unsigned threads) {
  const std::uint64_t blocks = (count + blockSize - 1) / blockSize;
  std::atomic<std::uint64_t> next{0};
  return countOnThreads<Counts>(threads, [&](unsigned, Counts& counts) {
    for (std::uint64_t block = next++; block < blocks; block = next++) counts.add(runBlock(block, count, seed));
    mpfr_free_cache();
  });
}

}  // namespace

int main(int argc, char** argv) {
  ProofOptions options{20000, 21, std::clamp(std::thread::hardware_concurrency(), 1u, 8u)};
  if (!readProofOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: decimal_conversion_proof [--count N] [--seed S] [--threads T]\n");
    return 2;
  }
  const auto [count, seed, threads] = options;
  const auto start = std::chrono::steady_clock::now();
  const Counts counts = run(count, seed, threads);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "replies %llu (ties %llu, overflows %llu, denormals %llu), to double %llu, differences %llu; "
      "%u threads, %.1f s\n",
      static_cast<unsigned long long>(counts.replies), static_cast<unsigned long long>(counts.ties),
      static_cast<unsigned long long>(counts.overflows), static_cast<unsigned long long>(counts.denormals),
      static_cast<unsigned long long>(counts.narrowings), static_cast<unsigned long long>(counts.differences), threads,
      seconds);
  return counts.differences == 0 ? 0 : 1;
}
