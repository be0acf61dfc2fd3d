// Proves the chart's shortcuts for satellites below the horizon
// (computeShownLookAngles in src/chart/look_angles): belowHorizonAt(c) holds
// exactly where the look angles, from the cosine of the arc c and the
// elevation they work out from it with the program's own trigonometry, put
// the satellite below the horizon; and wherever hiddenByDifference(d) holds
// for a position difference d, the cosine of the arc the program works out
// from d over a latitude cosine of 1, the largest it takes it at, is one that
// belowHorizonAt passes over.
//
//   visibility_proof                   every float bit pattern (about a minute)
//   visibility_proof --sample N SEED   N floats drawn at random, and every
//                                      float within 2^20 steps of each bound
//                                      of the cosine, 2^18 of the difference's
//
// Every pattern is taken, NaNs and infinities too, as a cosine of the arc and
// as a position difference: both are floats, whatever the station and the
// satellite. Prints the least positive
// visible cosine, the counts and the time; exits 1 if any pattern fails.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "chart/look_angles.h"
#include "proof_run.h"

namespace {

using tavir::chart::belowHorizonAt;
using tavir::chart::elevationAt;
using tavir::chart::farthestHiddenDifference;
using tavir::chart::hiddenByDifference;
using tavir::chart::lowestVisibleArcCosine;
using tavir::chart::nearestHiddenDifference;

// A latitude cosine of 1: the product with it is the cosine of the difference
// itself, the largest the cosine of the arc can be over a latitude cosine in
// [0, 1] (the extended product rounds monotonically, and is 0 or below where
// that cosine is).
const tavir::chart::LatitudeTerms unitLatitude =
    tavir::chart::LatitudeTerms::ofValues(tavir::arithmetic::ExtendedFloat(1), tavir::arithmetic::ExtendedFloat(0));

struct Counts {
  std::uint64_t cosines = 0;
  std::uint64_t visible = 0;
  std::uint64_t differences = 0;
  std::uint64_t hiddenDifferences = 0;  // position differences the bound decides
  std::uint64_t wrongHidden = 0;        // ... whose cosine of the arc is not below
  // The least positive visible cosine seen, for the report (+infinity if none).
  float leastVisible = std::numeric_limits<float>::infinity();

  void add(const Counts& o) {
    cosines += o.cosines;
    visible += o.visible;
    differences += o.differences;
    hiddenDifferences += o.hiddenDifferences;
    wrongHidden += o.wrongHidden;
    leastVisible = std::min(leastVisible, o.leastVisible);
  }
};

void check(std::uint32_t bits, Counts& counts) {
  const float cosine = std::bit_cast<float>(bits);
  ++counts.cosines;
  const bool visible = tavir::chart::aboveHorizon(cosine, elevationAt(cosine).degrees);
  if (visible) {
    ++counts.visible;
    if (cosine > 0) counts.leastVisible = std::min(counts.leastVisible, cosine);
  }
  if (visible == belowHorizonAt(cosine)) {
    if (++counts.differences <= 20) {
      std::printf("decided otherwise at %a (0x%08X): elevation %s 0\n", static_cast<double>(cosine), bits,
                  visible ? ">" : "<=");
    }
  }
}

void checkDifference(std::uint32_t bits, Counts& counts) {
  const float difference = std::bit_cast<float>(bits);
  if (!hiddenByDifference(difference)) return;
  ++counts.hiddenDifferences;
  const float cosine = tavir::chart::cosineOfArc(unitLatitude, difference);
  if (!belowHorizonAt(cosine) && ++counts.wrongHidden <= 20) {
    std::printf("the difference %a (0x%08X) is taken as hidden, but its cosine of the arc is %a\n",
                static_cast<double>(difference), bits, static_cast<double>(cosine));
  }
}

void checkBoth(std::uint32_t bits, Counts& counts) {
  check(bits, counts);
  checkDifference(bits, counts);
}

Counts exhaustive(unsigned threads) {
  constexpr std::uint64_t chunk = 1u << 22;
  constexpr std::uint64_t patterns = 1ull << 32;
  std::atomic<std::uint64_t> next{0};
  return countOnThreads<Counts>(threads, [&](unsigned, Counts& counts) {
    for (std::uint64_t first = next.fetch_add(chunk); first < patterns; first = next.fetch_add(chunk)) {
      for (std::uint64_t u = first; u < first + chunk; ++u) checkBoth(static_cast<std::uint32_t>(u), counts);
    }
  });
}

Counts sample(std::uint64_t count, std::uint64_t seed) {
  Counts counts;
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t bits = anyBits(random);
    checkBoth(bits, counts);
  }
  // Around the bounds, where a wrong one would show first.
  for (const float bound : {lowestVisibleArcCosine, -1.0f}) {
    const std::int64_t bits = std::bit_cast<std::uint32_t>(bound);
    for (std::int64_t u = bits - (1 << 20); u < bits + (1 << 20); ++u) check(static_cast<std::uint32_t>(u), counts);
  }
  for (const float bound : {nearestHiddenDifference, farthestHiddenDifference}) {
    for (const float edge : {bound, -bound}) {
      const std::int64_t bits = std::bit_cast<std::uint32_t>(edge);
      for (std::int64_t u = bits - (1 << 18); u < bits + (1 << 18); ++u) {
        checkDifference(static_cast<std::uint32_t>(u), counts);
      }
    }
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  const auto run = runChosenProof<Counts>(argc, argv, "visibility_proof", sample, exhaustive);
  if (!run) return 2;
  const auto& [counts, seconds] = *run;
  std::printf(
      "cosines %llu, visible %llu, least visible %a (0x%08X), differences %llu; "
      "position differences taken as hidden %llu, not below %llu; %.1f s\n",
      static_cast<unsigned long long>(counts.cosines), static_cast<unsigned long long>(counts.visible),
      static_cast<double>(counts.leastVisible), std::bit_cast<std::uint32_t>(counts.leastVisible),
      static_cast<unsigned long long>(counts.differences), static_cast<unsigned long long>(counts.hiddenDifferences),
      static_cast<unsigned long long>(counts.wrongHidden), seconds);
  return counts.differences == 0 && counts.wrongHidden == 0 ? 0 : 1;
}
