// Proves the look angles' estimated steps (estimatedSteps in
// src/chart/look_angles): wherever a double-precision estimate settles the
// float of a step, that float is the one the step's extended steps give.
// Every float each estimate is used for is taken: the arc-cosine step's
// argument v with 2^-12 <= |v| < 1, the central angle from 2^-12 to 1.45, the
// elevation ratio from 2^-12 to 2^12 (and the float on each side of each
// bound, which the estimates must leave to the extended steps).
//
//   look_angle_estimate_proof                   every such float
//   look_angle_estimate_proof --sample N SEED   N of each step's floats at
//                                               random, and 2^16 at each bound
//
// Prints, for each step, how many floats it took, how many of them the
// estimate settled and how many it settled otherwise than the extended
// steps; exits 1 if any.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "chart/look_angles.h"
#include "proof_run.h"

namespace {

namespace chart = tavir::chart;

struct StepCounts {
  std::uint64_t taken = 0;
  std::uint64_t settled = 0;
  std::uint64_t wrong = 0;
  void add(const StepCounts& o) {
    taken += o.taken;
    settled += o.settled;
    wrong += o.wrong;
  }
};

struct Step {
  const char* name;
  std::optional<float> (*estimated)(float);
  float (*full)(float);
  float least;  // the floats an estimate is used for, by size
  float largest;
  bool largestIncluded;
  bool bothSigns;
};

const Step steps[] = {
    {"arc-cosine step", chart::estimatedSteps::rightAngleLessArcSine, chart::fullSteps::rightAngleLessArcSine, 0x1p-12f,
     1.0f, false, true},
    {"elevation ratio", chart::estimatedSteps::elevationRatio, chart::fullSteps::elevationRatio, 0x1p-12f, 1.45f, true,
     false},
    {"arc tangent of the ratio", chart::estimatedSteps::arcTangentOfRatio, chart::fullSteps::arcTangentOfRatio,
     0x1p-12f, 0x1p12f, true, false},
};
constexpr std::size_t stepCount = std::size(steps);

struct Counts {
  StepCounts each[stepCount];
  std::uint64_t outsideSettled = 0;  // floats just outside a bound that an estimate settled
  void add(const Counts& o) {
    for (std::size_t i = 0; i < stepCount; ++i) each[i].add(o.each[i]);
    outsideSettled += o.outsideSettled;
  }
};

void check(std::size_t step, float x, Counts& counts) {
  StepCounts& c = counts.each[step];
  ++c.taken;
  const std::optional<float> estimated = steps[step].estimated(x);
  if (!estimated) return;
  ++c.settled;
  const float full = steps[step].full(x);
  if (std::bit_cast<std::uint32_t>(*estimated) != std::bit_cast<std::uint32_t>(full) && ++c.wrong <= 20) {
    std::printf("%s at %a (0x%08X): estimate %a, extended steps %a\n", steps[step].name, static_cast<double>(x),
                std::bit_cast<std::uint32_t>(x), static_cast<double>(*estimated), static_cast<double>(full));
  }
}

// The patterns of the floats a step is used for, positive: [first, last].
std::uint32_t firstPattern(const Step& s) { return std::bit_cast<std::uint32_t>(s.least); }
std::uint32_t lastPattern(const Step& s) {
  return std::bit_cast<std::uint32_t>(s.largest) - (s.largestIncluded ? 0 : 1);
}

void checkPattern(std::size_t step, std::uint32_t bits, Counts& counts) {
  check(step, std::bit_cast<float>(bits), counts);
  if (steps[step].bothSigns) check(step, -std::bit_cast<float>(bits), counts);
}

// The floats just outside the bounds are the extended steps' alone.
void checkOutside(Counts& counts) {
  for (const Step& s : steps) {
    for (const std::uint32_t bits : {firstPattern(s) - 1, lastPattern(s) + 1}) {
      for (const float x : {std::bit_cast<float>(bits), -std::bit_cast<float>(bits)}) {
        if (s.estimated(x)) ++counts.outsideSettled;
      }
    }
  }
}

Counts exhaustive(unsigned threads) {
  constexpr std::uint32_t chunk = 1u << 18;
  std::vector<std::pair<std::size_t, std::uint32_t>> work;  // (step, first pattern of a chunk)
  for (std::size_t i = 0; i < stepCount; ++i) {
    for (std::uint64_t first = firstPattern(steps[i]); first <= lastPattern(steps[i]); first += chunk) {
      work.emplace_back(i, static_cast<std::uint32_t>(first));
    }
  }
  std::atomic<std::size_t> next{0};
  Counts counts = countOnThreads<Counts>(threads, [&](unsigned, Counts& mine) {
    for (std::size_t w = next.fetch_add(1); w < work.size(); w = next.fetch_add(1)) {
      const auto [step, first] = work[w];
      const std::uint64_t last = std::min<std::uint64_t>(lastPattern(steps[step]), std::uint64_t{first} + chunk - 1);
      for (std::uint64_t u = first; u <= last; ++u) checkPattern(step, static_cast<std::uint32_t>(u), mine);
    }
  });
  checkOutside(counts);
  return counts;
}

Counts sample(std::uint64_t count, std::uint64_t seed) {
  Counts counts;
  std::mt19937_64 random(seed);
  for (std::size_t i = 0; i < stepCount; ++i) {
    std::uniform_int_distribution<std::uint32_t> pattern(firstPattern(steps[i]), lastPattern(steps[i]));
    for (std::uint64_t n = 0; n < count; ++n) checkPattern(i, pattern(random), counts);
    for (std::uint32_t k = 0; k < (1u << 16); ++k) {
      checkPattern(i, firstPattern(steps[i]) + k, counts);
      checkPattern(i, lastPattern(steps[i]) - k, counts);
    }
  }
  checkOutside(counts);
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  const auto run = runChosenProof<Counts>(argc, argv, "look_angle_estimate_proof", sample, exhaustive);
  if (!run) return 2;
  const auto& [counts, seconds] = *run;
  std::uint64_t wrong = counts.outsideSettled;
  for (std::size_t i = 0; i < stepCount; ++i) {
    const StepCounts& c = counts.each[i];
    std::printf("%s: %llu floats, %llu settled by the estimate, %llu otherwise than the extended steps\n",
                steps[i].name, static_cast<unsigned long long>(c.taken), static_cast<unsigned long long>(c.settled),
                static_cast<unsigned long long>(c.wrong));
    wrong += c.wrong;
  }
  std::printf("settled outside the bounds %llu; %.1f s\n", static_cast<unsigned long long>(counts.outsideSettled),
              seconds);
  return wrong == 0 ? 0 : 1;
}
