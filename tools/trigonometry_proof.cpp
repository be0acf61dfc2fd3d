// Proves the program's sine, cosine, tangent and arc tangent of the extended
// type (src/arithmetic/extended_trigonometry) and their argument reductions
// against MPFR, over every argument the look angles can give them:
// - every float x: sin, cos, tan and atan of x (the latitude, the position
//   difference in radians, the central angle, the elevation ratio);
// - every central angle B the arc-cosine step can give: sin and cos of the
//   elevation step's right angle minus B, as the step forms it;
// - every float v in (-1, 1): atan of v / sqrt(1 - v*v), as the arc-sine
//   step forms it.
// Each result must be the correctly rounded 64-bit value or one of its two
// neighbours; the reductions' high part must be the correctly rounded
// reduced value, and high + low within 2^-100 of it relatively. Arguments
// whose correctly rounded results are known in closed form (below 2^-32 in
// size, or an arc tangent beyond 2^65) are checked against that form, and
// negative ones against the positive ones' results by symmetry, which the
// functions must then keep exactly.
//
//   trigonometry_proof [--all] [--count N] [--seed S] [--threads T] [--broken]
//
// --broken moves the results under test by two ulps, and the reductions'
// high parts by one, wherever the last bits of the result are zero: the proof
// must then fail (its test shows it does).
//
// Without --all, N arguments of each set drawn at random (default 200000,
// seed 1) plus the edges; with --all, every one (8 threads: about 20 minutes
// on the machine measured). Prints the counts, the share that is exactly the
// correctly rounded value, and the time; exits 1 on any failure.
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/extended_float.h"
#include "arithmetic/extended_trigonometry.h"
#include "arithmetic/half_pi_reduction.h"
#include "arithmetic/large_argument_reduction.h"
#include "arithmetic/trigonometric_tables.h"
#include "chart/angle_constants.h"
#include "proof_run.h"

namespace {

namespace a = tavir::arithmetic;
using a::ExtendedFloat;

// The tool's own view of an extended value: the x87 long double, through
// its words, so that the software form can be proven on x86-64 too.
long double hardware(ExtendedFloat x) {
  const a::ExtendedWords w = a::wordsOf(x);
  long double value = 0;
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &w.significand, 8);
  std::memcpy(bytes + 8, &w.signAndExponent, 2);
  std::memcpy(&value, bytes, 10);
  return value;
}

bool same(long double x, long double y) { return std::memcmp(&x, &y, 10) == 0; }

enum Function { sineOf, cosineOf, tangentOf, arcTangentOf, functionCount };
const char* const functionNames[] = {"sin", "cos", "tan", "atan"};

struct Counts {
  std::uint64_t checked[functionCount] = {};
  std::uint64_t exact[functionCount] = {};  // the correctly rounded value itself
  std::uint64_t failures = 0;
  std::uint64_t reductions = 0;
  double widestReductionError = 0;  // relative, of high + low

  void add(const Counts& o) {
    for (int f = 0; f < functionCount; ++f) {
      checked[f] += o.checked[f];
      exact[f] += o.exact[f];
    }
    failures += o.failures;
    reductions += o.reductions;
    widestReductionError = std::max(widestReductionError, o.widestReductionError);
  }
};

std::mutex printing;
void report(Counts& counts, const char* what, long double x, long double got, long double want) {
  if (++counts.failures > 20) return;
  const std::lock_guard<std::mutex> lock(printing);
  std::printf("%s(%La): %La, correctly rounded %La\n", what, x, got, want);
}

// The per-thread MPFR workspace.
struct Reference {
  mpfr_t x, y, halfPi, n, t, exact;
  Reference() {
    mpfr_inits2(64, x, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_inits2(600, halfPi, n, t, exact, static_cast<mpfr_ptr>(nullptr));
  }
  ~Reference() { mpfr_clears(x, y, halfPi, n, t, exact, static_cast<mpfr_ptr>(nullptr)); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
};

// Set by --broken.
bool broken = false;
long double brokenIf(long double value, int ulps) {
  long double moved = value;
  if (!broken || (std::bit_cast<std::array<std::uint64_t, 2>>(value)[0] & 0xFFu) != 0) return value;
  for (int i = 0; i < ulps; ++i) moved = nextafterl(moved, std::numeric_limits<long double>::infinity());
  return moved;
}

void checkResult(Counts& counts, Function f, long double x, long double result, long double want) {
  const long double got = brokenIf(result, 2);
  ++counts.checked[f];
  if (same(got, want)) {
    ++counts.exact[f];
    return;
  }
  const long double infinity = std::numeric_limits<long double>::infinity();
  if (got == nextafterl(want, infinity) || got == nextafterl(want, -infinity)) return;
  report(counts, functionNames[f], x, got, want);
}

// Rounded to 64 bits by MPFR.
long double correctly(Reference& r, Function f, long double x) {
  mpfr_set_ld(r.x, x, MPFR_RNDN);
  switch (f) {
    case sineOf: mpfr_sin(r.y, r.x, MPFR_RNDN); break;
    case cosineOf: mpfr_cos(r.y, r.x, MPFR_RNDN); break;
    case tangentOf: mpfr_tan(r.y, r.x, MPFR_RNDN); break;
    default: mpfr_atan(r.y, r.x, MPFR_RNDN); break;
  }
  return mpfr_get_ld(r.y, MPFR_RNDN);
}

// The reduction of x must give the nearest multiple of pi/2 (or the next
// one, a hair from the quadrant's edge) and the reduced value as said.
void checkReduction(Reference& r, Counts& counts, ExtendedFloat x) {
  if (!(a::absoluteValue(x) >= ExtendedFloat(3) / 4)) return;
  const a::ReducedAngle reduced = a::inMediumRange(x) ? a::reduceByHalfPi(x) : a::reduceLargeByHalfPi(x);
  ++counts.reductions;
  const long double wideX = hardware(x);
  mpfr_const_pi(r.halfPi, MPFR_RNDN);
  mpfr_div_2ui(r.halfPi, r.halfPi, 1, MPFR_RNDN);
  mpfr_set_ld(r.n, wideX, MPFR_RNDN);
  mpfr_div(r.n, r.n, r.halfPi, MPFR_RNDN);
  mpfr_rint(r.n, r.n, MPFR_RNDN);
  // The nearest multiple's quadrant: n - 4 floor(n/4), all exact.
  mpfr_div_2ui(r.t, r.n, 2, MPFR_RNDN);
  mpfr_floor(r.t, r.t);
  mpfr_mul_2ui(r.t, r.t, 2, MPFR_RNDN);
  mpfr_sub(r.t, r.n, r.t, MPFR_RNDN);
  const unsigned step = (reduced.quadrant - static_cast<unsigned>(mpfr_get_si(r.t, MPFR_RNDN))) & 3u;
  if (step == 1) mpfr_add_ui(r.n, r.n, 1, MPFR_RNDN);
  if (step == 3) mpfr_sub_ui(r.n, r.n, 1, MPFR_RNDN);
  mpfr_mul(r.n, r.n, r.halfPi, MPFR_RNDN);
  mpfr_set_ld(r.t, wideX, MPFR_RNDN);
  mpfr_sub(r.exact, r.t, r.n, MPFR_RNDN);  // x - n pi/2
  const long double high = brokenIf(hardware(reduced.high), 1);
  const long double want = mpfr_get_ld(r.exact, MPFR_RNDN);
  bool good = step != 2 && same(high, want);
  if (step != 0 && !(fabsl(want) > 0.785398L)) good = false;
  mpfr_set_ld(r.t, high, MPFR_RNDN);
  mpfr_set_ld(r.n, hardware(reduced.low), MPFR_RNDN);
  mpfr_add(r.t, r.t, r.n, MPFR_RNDN);
  mpfr_sub(r.t, r.t, r.exact, MPFR_RNDN);
  mpfr_div(r.t, r.t, r.exact, MPFR_RNDN);
  const double error = std::fabs(mpfr_get_d(r.t, MPFR_RNDN));
  counts.widestReductionError = std::max(counts.widestReductionError, error);
  if (!(error <= 0x1p-100)) good = false;
  if (!good) report(counts, "reduction", wideX, high, want);
}

// A float argument, and its negative by symmetry.
void checkFloat(Reference& r, Counts& counts, float f) {
  const ExtendedFloat x = a::extendedOf(f);
  const ExtendedFloat minusX = a::extendedOf(-f);
  const a::SineAndCosine both = a::sineAndCosine(x);
  const long double values[functionCount] = {hardware(both.sine), hardware(both.cosine), hardware(a::tangent(x)),
                                             hardware(a::arcTangent(x))};
  const long double wideX = f;
  const bool tiny = std::fabs(f) < 0x1p-32f;
  for (int fn = 0; fn < functionCount; ++fn) {
    const auto function = static_cast<Function>(fn);
    long double want = 0;
    if (tiny) {
      want = function == cosineOf ? 1.0L : wideX;
    } else if (function == arcTangentOf && std::fabs(f) >= 0x1p65f) {
      want = hardware(a::extendedFromWords(tavir::arithmetic::trigonometricTables::halfPi[0]));
    } else {
      want = correctly(r, function, wideX);
    }
    checkResult(counts, function, wideX, values[fn], want);
  }
  // The functions' symmetries, exactly.
  const a::SineAndCosine negative = a::sineAndCosine(minusX);
  if (!same(hardware(negative.sine), -values[sineOf]) || !same(hardware(negative.cosine), values[cosineOf]) ||
      !same(hardware(a::tangent(minusX)), -values[tangentOf]) ||
      !same(hardware(a::arcTangent(minusX)), -values[arcTangentOf])) {
    report(counts, "symmetry", wideX, 0, 0);
  }
  checkReduction(r, counts, x);
}

const ExtendedFloat halfPiHigh = a::extendedFromWords(tavir::arithmetic::trigonometricTables::halfPi[0]);
const float lowestCentralAngle = a::roundedToFloat(ExtendedFloat(tavir::chart::arcCosineRightAngle) - halfPiHigh);
const float highestCentralAngle = a::roundedToFloat(ExtendedFloat(tavir::chart::arcCosineRightAngle) + halfPiHigh);

// The elevation step's argument for a central angle.
void checkCentralAngle(Reference& r, Counts& counts, float b) {
  const ExtendedFloat x = ExtendedFloat(tavir::chart::elevationRightAngle) - b;
  const a::SineAndCosine both = a::sineAndCosine(x);
  const long double wideX = hardware(x);
  checkResult(counts, sineOf, wideX, hardware(both.sine), correctly(r, sineOf, wideX));
  checkResult(counts, cosineOf, wideX, hardware(both.cosine), correctly(r, cosineOf, wideX));
  checkReduction(r, counts, x);
}

// The arc-sine step's quotient for a cosine v in [0, 1), and -v by symmetry.
void checkQuotient(Reference& r, Counts& counts, float v) {
  const ExtendedFloat wide = a::extendedOf(v);
  const ExtendedFloat quotient = wide / a::squareRoot(1 - wide * wide);
  const ExtendedFloat minusQuotient = -wide / a::squareRoot(1 - wide * wide);
  const long double q = hardware(quotient);
  const long double got = hardware(a::arcTangent(quotient));
  const long double want = fabsl(q) < 0x1p-32L ? q : correctly(r, arcTangentOf, q);
  checkResult(counts, arcTangentOf, q, got, want);
  if (!same(hardware(a::arcTangent(minusQuotient)), -got)) report(counts, "symmetry of atan", q, 0, 0);
}

enum Set { floats, centralAngles, quotients };

struct Span {
  Set set;
  std::uint32_t first, last;  // float bit patterns, last included
};

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

void checkPattern(Reference& r, Counts& counts, Set set, std::uint32_t bits) {
  const float f = std::bit_cast<float>(bits);
  switch (set) {
    case floats: checkFloat(r, counts, f); break;
    case centralAngles: checkCentralAngle(r, counts, f); break;
    default: checkQuotient(r, counts, f); break;
  }
}

// The sets' spans. Positive floats from 0 (the closed forms take the small
// ones); central angles of size 2^-64 and below give the same argument as 0.
std::vector<Span> spans() {
  const std::uint32_t largest = bitsOf(3.4028235e38f);
  const std::uint32_t sign = 0x80000000u;
  return {
      {floats, 0, largest},
      {centralAngles, 0, 0},
      {centralAngles, bitsOf(0x1p-64f), bitsOf(highestCentralAngle)},
      {centralAngles, bitsOf(0x1p-64f) | sign, bitsOf(lowestCentralAngle)},
      {quotients, 0, bitsOf(1.0f) - 1},
  };
}

Counts runAll(unsigned threads) {
  std::vector<Span> pieces;
  constexpr std::uint64_t chunk = 1u << 18;
  for (const Span& s : spans()) {
    for (std::uint64_t u = s.first; u <= s.last; u += chunk) {
      pieces.push_back({s.set, static_cast<std::uint32_t>(u),
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(u + chunk - 1, s.last))});
    }
  }
  std::atomic<std::size_t> next{0};
  return countOnThreads<Counts>(threads, [&](unsigned, Counts& counts) {
    Reference r;
    for (std::size_t i = next++; i < pieces.size(); i = next++) {
      for (std::uint64_t u = pieces[i].first; u <= pieces[i].last; ++u) {
        checkPattern(r, counts, pieces[i].set, static_cast<std::uint32_t>(u));
      }
    }
    mpfr_free_cache();
  });
}

Counts runSample(std::uint64_t count, std::uint64_t seed, unsigned threads) {
  std::vector<std::vector<std::pair<Set, std::uint32_t>>> work(threads);
  std::mt19937_64 random(seed);
  std::size_t slot = 0;
  for (const Span& s : spans()) {
    std::uniform_int_distribution<std::uint32_t> pick(s.first, s.last);
    const std::uint64_t n = s.first == s.last ? 1 : count;
    for (std::uint64_t i = 0; i < n; ++i) work[slot++ % threads].push_back({s.set, pick(random)});
    // The span's edges and their neighbours.
    for (std::uint32_t k = 0; k < 64 && k <= s.last - s.first; ++k) {
      work[slot++ % threads].push_back({s.set, s.first + k});
      work[slot++ % threads].push_back({s.set, s.last - k});
    }
  }
  // Edges of the kernels and reductions: the steps between them.
  for (const float edge : {0.125f, 0.75f, 0.7853982f, 4.0f, 64.0f, 0x1p-32f, 0x1p65f, 1.5707964f, 3.1415927f}) {
    for (int k = -256; k <= 256; ++k) work[slot++ % threads].push_back({floats, bitsOf(edge) + k});
  }
  return countOnThreads<Counts>(threads, [&](unsigned t, Counts& counts) {
    Reference r;
    for (const auto& [set, bits] : work[t]) checkPattern(r, counts, set, bits);
    mpfr_free_cache();
  });
}

}  // namespace

int main(int argc, char** argv) {
  bool all = false;
  ProofOptions options{200000, 1, 8};
  if (!readProofOptions(argc, argv, options, {{"--broken", &broken}, {"--all", &all}})) {
    std::fprintf(stderr, "usage: trigonometry_proof [--all] [--count N] [--seed S] [--threads T] [--broken]\n");
    return 2;
  }
  const auto [count, seed, threads] = options;
  const auto start = std::chrono::steady_clock::now();
  const Counts counts = all ? runAll(threads) : runSample(count, seed, threads);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int f = 0; f < functionCount; ++f) {
    std::printf("%s: %llu results, %llu correctly rounded, the rest within one ulp\n", functionNames[f],
                static_cast<unsigned long long>(counts.checked[f]), static_cast<unsigned long long>(counts.exact[f]));
  }
  std::printf("reductions %llu, widest relative error of high + low %.3g; failures %llu; %.1f s\n",
              static_cast<unsigned long long>(counts.reductions), counts.widestReductionError,
              static_cast<unsigned long long>(counts.failures), seconds);
  return counts.failures == 0 ? 0 : 1;
}
