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
// Two more steps read the station's latitude terms as well as a float, so
// the proof takes their floats through the estimates the steps form with
// those terms instead: every position difference in radians d with 2^-12 <=
// |d| <= 6.5 through the estimated cosine, every central angle from 2^-12 to
// 1.45 through the estimated tangent, and checks that each lies within its
// stated bound of the extended function (cosineEstimateBound, absolutely;
// tangentEstimateBound, relatively); from there the steps' margins hold
// over every latitude (the argument beside them in src/chart/look_angles).
//
// Prints, for each step, how many floats it took, how many of them the
// estimate settled and how many it settled otherwise than the extended
// steps, and for each bound the largest error found; exits 1 if any float
// is settled otherwise or any error passes its bound.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "arithmetic/extended_float.h"
#include "arithmetic/extended_to_double.h"
#include "arithmetic/extended_trigonometry.h"
#include "arithmetic/trigonometry_estimates.h"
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

// The estimates checked against a bound: the cosine over position
// differences, the tangent over central angles.
struct Bounded {
  const char* name;
  float least;
  float largest;
  bool bothSigns;
  double bound;
  double (*error)(float);  // what the bound holds, for one float
};

using tavir::arithmetic::ExtendedFloat;

// The extended value rounded to a double is within 2^-53 of it (relatively;
// the cosine is at most 1), which is added to what the doubles show.
double cosineError(float d) {
  const double extended = *tavir::arithmetic::roundedToDouble(tavir::arithmetic::cosine(ExtendedFloat(d)));
  return std::fabs(tavir::arithmetic::cosineEstimate(std::fabs(static_cast<double>(d))) - extended) + 0x1p-53;
}
double tangentError(float b) {
  const double extended = *tavir::arithmetic::roundedToDouble(tavir::arithmetic::tangent(ExtendedFloat(b)));
  return std::fabs(tavir::arithmetic::tangentEstimate(b) - extended) / extended + 0x1p-52;
}

const Bounded boundedEstimates[] = {
    {"cosine of a position difference", 0x1p-12f, 6.5f, true, chart::estimatedSteps::cosineEstimateBound, cosineError},
    {"tangent of a central angle", 0x1p-12f, 1.45f, false, chart::estimatedSteps::tangentEstimateBound, tangentError},
};
constexpr std::size_t boundedCount = std::size(boundedEstimates);

struct BoundCounts {
  std::uint64_t taken = 0;
  std::uint64_t beyond = 0;
  double largest = 0;
  void add(const BoundCounts& o) {
    taken += o.taken;
    beyond += o.beyond;
    largest = std::max(largest, o.largest);
  }
};

struct Counts {
  StepCounts each[stepCount];
  BoundCounts bounds[boundedCount];
  std::uint64_t outsideSettled = 0;  // floats just outside a bound that an estimate settled
  void add(const Counts& o) {
    for (std::size_t i = 0; i < stepCount; ++i) each[i].add(o.each[i]);
    for (std::size_t i = 0; i < boundedCount; ++i) bounds[i].add(o.bounds[i]);
    outsideSettled += o.outsideSettled;
  }
};

void checkBound(std::size_t which, float x, Counts& counts) {
  const Bounded& b = boundedEstimates[which];
  BoundCounts& c = counts.bounds[which];
  ++c.taken;
  const double error = b.error(x);
  c.largest = std::max(c.largest, error);
  if (!(error <= b.bound) && ++c.beyond <= 20) {
    std::printf("%s at %a (0x%08X): error %a, beyond %a\n", b.name, static_cast<double>(x),
                std::bit_cast<std::uint32_t>(x), error, b.bound);
  }
}

void checkBoundPattern(std::size_t which, std::uint32_t bits, Counts& counts) {
  checkBound(which, std::bit_cast<float>(bits), counts);
  if (boundedEstimates[which].bothSigns) checkBound(which, -std::bit_cast<float>(bits), counts);
}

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
  for (const Bounded& b : boundedEstimates) {
    const std::uint32_t first = std::bit_cast<std::uint32_t>(b.least);
    const std::uint32_t last = std::bit_cast<std::uint32_t>(b.largest);
    for (const std::uint32_t bits : {first - 1, last + 1}) {
      for (const float x : {std::bit_cast<float>(bits), -std::bit_cast<float>(bits)}) {
        // A latitude term of 0.3 settles most floats, so a float left out
        // shows that the bound keeps it out.
        const bool settled = b.error == cosineError ? chart::estimatedSteps::cosineOfArc(0.3, x).has_value()
                                                    : chart::estimatedSteps::azimuthCosine(0.3, x).has_value();
        if (settled) ++counts.outsideSettled;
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
  // The bounded estimates' chunks, as steps counted on from stepCount.
  for (std::size_t i = 0; i < boundedCount; ++i) {
    const std::uint32_t last = std::bit_cast<std::uint32_t>(boundedEstimates[i].largest);
    for (std::uint64_t first = std::bit_cast<std::uint32_t>(boundedEstimates[i].least); first <= last; first += chunk) {
      work.emplace_back(stepCount + i, static_cast<std::uint32_t>(first));
    }
  }
  std::atomic<std::size_t> next{0};
  Counts counts = countOnThreads<Counts>(threads, [&](unsigned, Counts& mine) {
    for (std::size_t w = next.fetch_add(1); w < work.size(); w = next.fetch_add(1)) {
      const auto [step, first] = work[w];
      if (step >= stepCount) {
        const std::size_t which = step - stepCount;
        const std::uint64_t last =
            std::min<std::uint64_t>(std::bit_cast<std::uint32_t>(boundedEstimates[which].largest),
                                    std::uint64_t{first} + chunk - 1);
        for (std::uint64_t u = first; u <= last; ++u) checkBoundPattern(which, static_cast<std::uint32_t>(u), mine);
        continue;
      }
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
  for (std::size_t i = 0; i < boundedCount; ++i) {
    const std::uint32_t first = std::bit_cast<std::uint32_t>(boundedEstimates[i].least);
    const std::uint32_t last = std::bit_cast<std::uint32_t>(boundedEstimates[i].largest);
    std::uniform_int_distribution<std::uint32_t> pattern(first, last);
    for (std::uint64_t n = 0; n < count; ++n) checkBoundPattern(i, pattern(random), counts);
    for (std::uint32_t k = 0; k < (1u << 16); ++k) {
      checkBoundPattern(i, first + k, counts);
      checkBoundPattern(i, last - k, counts);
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
  for (std::size_t i = 0; i < boundedCount; ++i) {
    const BoundCounts& c = counts.bounds[i];
    std::printf("%s: %llu floats, largest error %a against %a, %llu beyond it\n", boundedEstimates[i].name,
                static_cast<unsigned long long>(c.taken), c.largest, boundedEstimates[i].bound,
                static_cast<unsigned long long>(c.beyond));
    wrong += c.beyond;
  }
  std::printf("settled outside the bounds %llu; %.1f s\n", static_cast<unsigned long long>(counts.outsideSettled),
              seconds);
  return wrong == 0 ? 0 : 1;
}
