// Proves that the program's medium-range reduction (src/chart/half_pi_reduction)
// leaves every trigonometric result of the look angles as the C library gives
// it with its own reduction.
//
//   reduction_proof                   every reachable argument (minutes)
//   reduction_proof --sample N SEED   N of them drawn at random
//
// The reachable arguments: every float f with 0.5 <= |f| < 64 (latitude,
// position difference in radians and the central angle are floats), through
// sinl, cosl, tanl and sincosl; and every 1.5705 - B through sinl, cosl and
// sincosl, for every float B in the range of central angles that the
// arc-cosine step can give (right angle minus an arc sine of [-pi/2, pi/2]).
// Each argument is evaluated twice, once with the reduction wrapped and once
// with the library's own, and the long double results compared bit for bit.
// The reduction itself is compared too: n and y[0] must be the library's;
// y[1] is counted where it differs (the library's carries bits below its own
// accuracy, so only the final results can be held to identity).
// Prints the counts and the time; exits 1 on any difference in a result.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chart/angle_constants.h"
#include "chart/half_pi_reduction.h"
#include "proof_run.h"

namespace {

thread_local bool useLibraryReduction = false;
thread_local std::uint64_t wrappedCalls = 0;  // shows that the library's calls come here

}  // namespace

extern "C" int __real___ieee754_rem_pio2l(long double x, long double* y);

extern "C" int __wrap___ieee754_rem_pio2l(long double x, long double* y) {
  ++wrappedCalls;
  if (!useLibraryReduction && tavir::chart::inMediumRange(x)) return tavir::chart::reduceByHalfPi(x, y);
  return __real___ieee754_rem_pio2l(x, y);
}

namespace {

using Wide = long double;
using tavir::chart::arcCosineRightAngle;
using tavir::chart::elevationRightAngle;

bool same(Wide a, Wide b) { return std::memcmp(&a, &b, 10) == 0; }

struct Counts {
  std::uint64_t arguments = 0;
  std::uint64_t reduced = 0;  // arguments the wrapper reduced itself
  std::uint64_t resultDifferences = 0;
  std::uint64_t reductionDifferences = 0;  // n or y[0]
  std::uint64_t tailDifferences = 0;       // y[1] alone

  void add(const Counts& o) {
    arguments += o.arguments;
    reduced += o.reduced;
    resultDifferences += o.resultDifferences;
    reductionDifferences += o.reductionDifferences;
    tailDifferences += o.tailDifferences;
  }
};

struct Results {
  Wide sine, cosine, tangent, sineBoth, cosineBoth;
};

Results evaluate(Wide x, bool withTangent) {
  // volatile keeps the compiler from merging or folding the library calls.
  volatile Wide argument = x;
  Results r{};
  r.sine = sinl(argument);
  r.cosine = cosl(argument);
  r.tangent = withTangent ? tanl(argument) : 0;
  sincosl(argument, &r.sineBoth, &r.cosineBoth);
  return r;
}

void check(Wide x, bool withTangent, Counts& counts) {
  ++counts.arguments;
  if (!tavir::chart::inMediumRange(x)) return;
  ++counts.reduced;
  Wide ours[2], theirs[2];
  const int n = tavir::chart::reduceByHalfPi(x, ours);
  const int m = __real___ieee754_rem_pio2l(x, theirs);
  if (n != m || !same(ours[0], theirs[0])) {
    ++counts.reductionDifferences;
    std::printf("reduction differs at %La: n %d/%d y0 %La/%La\n", x, n, m, ours[0], theirs[0]);
  } else if (!same(ours[1], theirs[1])) {
    ++counts.tailDifferences;
  }
  useLibraryReduction = false;
  const std::uint64_t callsBefore = wrappedCalls;
  const Results a = evaluate(x, withTangent);
  if (wrappedCalls == callsBefore && std::fabs(x) >= 0.8L) {
    std::fprintf(stderr, "reduction_proof: the library's calls do not reach the wrapper\n");
    std::exit(1);
  }
  useLibraryReduction = true;
  const Results b = evaluate(x, withTangent);
  useLibraryReduction = false;
  if (!same(a.sine, b.sine) || !same(a.cosine, b.cosine) || !same(a.tangent, b.tangent) ||
      !same(a.sineBoth, b.sineBoth) || !same(a.cosineBoth, b.cosineBoth)) {
    ++counts.resultDifferences;
    std::printf("result differs at %La\n", x);
  }
}

// The central angle: right angle minus an arc sine in [-pi/2, pi/2], kept as a float.
constexpr Wide halfPi = 1.5707963267948966192313216916397514L;
const float lowestCentralAngle = static_cast<float>(arcCosineRightAngle - halfPi);
const float highestCentralAngle = static_cast<float>(arcCosineRightAngle + halfPi);

Wide fromRightAngle(float centralAngle) { return static_cast<Wide>(elevationRightAngle) - centralAngle; }

// A float's argument for the first set, a central angle's for the second.
void checkFloat(float f, Counts& counts) { check(f, true, counts); }

void checkCentralAngle(float b, Counts& counts) {
  if (!(b >= lowestCentralAngle && b <= highestCentralAngle)) return;
  check(fromRightAngle(b), false, counts);
}

// Exhaustive: float bit patterns in chunks over threads.
struct Span {
  bool centralAngle;
  std::uint32_t first, last;  // bit patterns, last exclusive
};

Counts exhaustive(unsigned threads) {
  std::vector<Span> spans;
  const std::uint32_t half = std::bit_cast<std::uint32_t>(0.5f);
  const std::uint32_t sixtyFour = std::bit_cast<std::uint32_t>(64.0f);
  spans.push_back({false, half, sixtyFour});
  spans.push_back({false, half | 0x80000000u, sixtyFour | 0x80000000u});
  // Central angles below 2^-90 in size give the same argument as 0.
  const std::uint32_t tiny = std::bit_cast<std::uint32_t>(0x1p-90f);
  spans.push_back({true, 0, 1});
  spans.push_back({true, tiny, std::bit_cast<std::uint32_t>(highestCentralAngle) + 1});
  spans.push_back({true, tiny | 0x80000000u, std::bit_cast<std::uint32_t>(lowestCentralAngle) + 1});

  constexpr std::uint32_t chunk = 1u << 20;
  std::vector<Span> pieces;
  for (const Span& s : spans) {
    for (std::uint64_t u = s.first; u < s.last; u += chunk) {
      pieces.push_back({s.centralAngle, static_cast<std::uint32_t>(u),
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(u + chunk, s.last))});
    }
  }
  std::atomic<std::size_t> next{0};
  std::vector<Counts> perThread(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      Counts& counts = perThread[t];
      for (std::size_t i = next++; i < pieces.size(); i = next++) {
        const Span& p = pieces[i];
        for (std::uint64_t u = p.first; u < p.last; ++u) {
          const float f = std::bit_cast<float>(static_cast<std::uint32_t>(u));
          if (p.centralAngle) {
            checkCentralAngle(f, counts);
          } else {
            checkFloat(f, counts);
          }
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  Counts total;
  for (const Counts& c : perThread) total.add(c);
  return total;
}

// Random sample: half floats of the first set, half central angles.
Counts sample(std::uint64_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const std::uint32_t half = std::bit_cast<std::uint32_t>(0.5f);
  const std::uint32_t sixtyFour = std::bit_cast<std::uint32_t>(64.0f);
  std::uniform_int_distribution<std::uint32_t> floatBits(half, sixtyFour - 1);
  std::uniform_real_distribution<float> centralAngles(lowestCentralAngle, highestCentralAngle);
  Counts counts;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i % 2 == 0) {
      const std::uint32_t sign = (i % 4 == 0) ? 0u : 0x80000000u;
      checkFloat(std::bit_cast<float>(floatBits(random) | sign), counts);
    } else {
      float b = centralAngles(random);
      // A share of tiny central angles, where the argument has all 64 bits.
      if (i % 8 == 1) b = std::ldexp(b, -static_cast<int>(random() % 60));
      while (!(std::fabs(fromRightAngle(b)) >= 0.5L)) b = centralAngles(random);
      checkCentralAngle(b, counts);
    }
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  const auto run = runChosenProof<Counts>(argc, argv, "reduction_proof", sample, exhaustive);
  if (!run) return 2;
  const auto& [counts, seconds] = *run;
  std::printf(
      "arguments %llu, reduced by the wrapper %llu, result differences %llu, "
      "n or y[0] differences %llu, y[1] differences %llu, %.1f s\n",
      static_cast<unsigned long long>(counts.arguments), static_cast<unsigned long long>(counts.reduced),
      static_cast<unsigned long long>(counts.resultDifferences),
      static_cast<unsigned long long>(counts.reductionDifferences),
      static_cast<unsigned long long>(counts.tailDifferences), seconds);
  return counts.resultDifferences == 0 && counts.reductionDifferences == 0 ? 0 : 1;
}
