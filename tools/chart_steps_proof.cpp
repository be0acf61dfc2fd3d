// Shows that the chart's rows are the ones that follow from correctly
// rounded steps: for random stations (latitudes in [-90, 90] and longitudes
// in [-400, 800] with 1 to 6 decimals, the station table's 73 x 201 besides)
// and every satellite of the table, the look angles the program works out
// (computeShownLookAngles, its own trigonometry) against the same steps with
// each sine, cosine, tangent and arc tangent MPFR's correctly rounded 64-bit
// value (the x87's +, -, *, / and square root are correctly rounded
// already). Every float of every row is compared; a row that differs is
// printed with its station, satellite and the step where the two part.
//
//   chart_steps_proof [--stations N] [--seed S] [--threads T]
//
// Prints the counts and the time; exits 1 if a row differs.
#include <mpfr.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chart/angle_constants.h"
#include "chart/look_angles.h"
#include "chart/satellite_table.h"
#include "proof_run.h"

namespace {

namespace c = tavir::chart;

// Each thread's MPFR variable, at the type's 64 bits.
struct Reference {
  mpfr_t x;
  Reference() { mpfr_init2(x, 64); }
  ~Reference() { mpfr_clear(x); }
  // A copied mpfr_t would share its digits' memory with the first, and both destructors would
  // clear it.
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  using Function = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  // Only the call to f rounds: a 64-bit significand goes in and out of x unchanged, so the result
  // carries a single rounding to nearest. MPFR lets input and output be the same variable, and
  // nothing in x outlives the call.
  long double apply(Function f, long double argument) {
    mpfr_set_ld(x, argument, MPFR_RNDN);
    f(x, x, MPFR_RNDN);
    return mpfr_get_ld(x, MPFR_RNDN);
  }
};

// Rounds an extended value to float, as each stored step must be before the next one uses it. The
// threshold is halfway between the largest float, 2^128 - 2^104, and 2^128; a tie there goes to
// even, hence to infinity. A NaN fails both comparisons and reaches the cast.
float stored(long double value) {
  constexpr long double overflowThreshold = 0x1p128L - 0x1p103L;
  if (value >= overflowThreshold) return INFINITY;
  if (value <= -overflowThreshold) return -INFINITY;
  return static_cast<float>(value);
}

const long double halfPi = 0x1.921fb54442d1846ap0L;  // pi/2 rounded to 64 bits

// Works through the arc tangent of v / sqrt(1 - v * v): 0.5 gives 0.5 / 0.8660 = 0.5774, whose arc
// tangent is 0.5236. The square is exact, 24 bits by 24 fitting in 64.
long double arcSine(Reference& r, float v) {
  const long double wide = v;
  // Arguments at or past the ends are pinned to a right angle, since a cosine rounded to float may
  // land just outside [-1, 1]. Written with a negation, the test also catches NaN, which comes out
  // as -halfPi.
  if (!(std::fabs(wide) < 1)) return wide >= 1 ? halfPi : -halfPi;
  const long double quotient = wide / std::sqrt(1 - wide * wide);
  if (!std::isfinite(quotient)) return wide > 0 ? halfPi : -halfPi;
  return r.apply(mpfr_atan, quotient);
}

// The chart's steps, each function correctly rounded.
c::LookAngles referenceAngles(Reference& r, float latitudeRadians, float longitude, float deviation, float orbit) {
  // These two stay at 64 bits, unlike the later steps that pass through stored(); narrowing them
  // would change the products and quotients below.
  const long double latitudeCosine = r.apply(mpfr_cos, latitudeRadians);
  const long double latitudeTangent = r.apply(mpfr_tan, latitudeRadians);
  const float difference = stored(static_cast<long double>(longitude) - orbit);
  const float radians = stored(static_cast<long double>(difference) * c::degreesToRadians);
  const float cosineOfArc = stored(r.apply(mpfr_cos, radians) * latitudeCosine);
  // The remaining steps are skipped here, so the row holds the difference, zeros and false;
  // sameRow() expects the same zeros from the program's row.
  if (c::belowHorizonAt(cosineOfArc)) return c::LookAngles{difference, 0, 0, 0, 0, false};
  const float centralAngle = stored(c::arcCosineRightAngle - arcSine(r, cosineOfArc));
  // Sine and cosine of the complement stand in for cosine and sine of the central angle: for 60
  // degrees the complement is 30, with sine 0.5 and cosine 0.866.
  const long double fromRightAngle = static_cast<long double>(c::elevationRightAngle) - centralAngle;
  const float ratio =
      stored((r.apply(mpfr_sin, fromRightAngle) - c::earthToOrbitRadius) / r.apply(mpfr_cos, fromRightAngle));
  const float elevationRadians = stored(r.apply(mpfr_atan, ratio));
  const float elevation = stored(static_cast<long double>(elevationRadians) * c::radiansToDegrees);
  const long double arcTangent = r.apply(mpfr_tan, centralAngle);
  // With both tangents zero the quotient would be 0 / 0, a NaN, so the cosine is set to 0.
  // Otherwise, latitude 30 with difference 0 has a central angle of 30, a cosine of -1 and so an
  // azimuth of 180.
  const float azimuthCosine =
      (latitudeTangent == 0 && arcTangent == 0) ? 0.0f : stored(-(latitudeTangent / arcTangent));
  const float azimuthRadians = stored(c::arcCosineRightAngle - arcSine(r, azimuthCosine));
  float trueAzimuth = stored(static_cast<long double>(azimuthRadians) * c::radiansToDegrees);
  // Brings the difference into (-180, 180], as longitudes up to 800 can put it more than a turn
  // away: 600 leaves 240, then -120; -300 becomes 60; -180 becomes 180.
  long double side = std::fmod(static_cast<long double>(difference), static_cast<long double>(360));
  if (side > 180) {
    side -= 360;
  } else if (side <= -180) {
    side += 360;
  }
  // The arc cosine reaches only 0 to 180 degrees, so the sign of the side picks the half circle:
  // 150 with side -120 becomes 210.
  if (side < 0) trueAzimuth = stored(static_cast<long double>(c::fullCircleDegrees) - trueAzimuth);
  // Not brought back into a full circle: a true azimuth of 5 with deviation 9 stays -4.
  const float magneticAzimuth = stored(static_cast<long double>(trueAzimuth) - deviation);
  return c::LookAngles{difference,  centralAngle,    elevation,
                       trueAzimuth, magneticAzimuth, c::aboveHorizon(cosineOfArc, elevation)};
}

// Compares bits, so that 0 and -0 count as different and two NaNs of the same pattern as equal,
// where == would say the reverse.
bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool sameRow(const c::LookAngles& a, const c::LookAngles& b) {
  return a.visible == b.visible && same(a.positionDifference, b.positionDifference) &&
         same(a.centralAngle, b.centralAngle) && same(a.elevation, b.elevation) && same(a.trueAzimuth, b.trueAzimuth) &&
         same(a.magneticAzimuth, b.magneticAzimuth);
}

struct Station {
  float latitude, longitude;
};

// A decimal with 1 to 6 places, as typed, read to the nearest float.
float typed(std::mt19937_64& random, double low, double high) {
  const int places = 1 + static_cast<int>(random() % 6);
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", places, std::uniform_real_distribution<double>(low, high)(random));
  return std::strtof(text, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // In order: random stations, seed, threads.
  ProofOptions options{100000, 21, 8};
  if (!readProofOptions(argc, argv, options, {}, "--stations")) {
    std::fprintf(stderr, "usage: chart_steps_proof [--stations N] [--seed S] [--threads T]\n");
    return 2;
  }
  const auto [count, seed, threads] = options;
  const auto start = std::chrono::steady_clock::now();
  std::vector<Station> stations;
  std::mt19937_64 random(seed);
  // All stations are drawn here, before any thread starts, so the list depends on the seed and
  // count but not on the number of threads.
  for (std::uint64_t i = 0; i < count; ++i) {
    const float latitude = typed(random, -90, 90);
    stations.push_back({latitude, typed(random, -400, 800)});
  }
  // Latitudes from -90 to 90 in steps of 2.5 and longitudes from -370 to 370 in steps of 3.7:
  // 14673 stations more.
  for (int i = 0; i <= 72; ++i) {
    for (int j = 0; j <= 200; ++j)
      stations.push_back({-90.0f + 2.5f * static_cast<float>(i), -370.0f + 3.7f * static_cast<float>(j)});
  }
  std::vector<float> orbits;
  c::SatelliteTable table;
  table.rewind();
  for (c::SatelliteEntry row = table.next(); !c::isEndMarker(row); row = table.next()) {
    orbits.push_back(row.orbitPosition);
  }

  // Workers claim stations by raising this index, so each station is handled once; a worker stops
  // when its claim falls past the end. The stations and orbits are only read meanwhile and need no
  // lock.
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> rows{0}, visible{0}, differing{0};
  std::mutex printing;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      Reference r;
      for (std::size_t i = next++; i < stations.size(); i = next++) {
        const Station s = stations[i];
        // Both sides receive this same float, so a difference in a row arises in the steps after
        // it.
        const float latitudeRadians = stored(static_cast<long double>(s.latitude) * c::degreesToRadians);
        const c::LatitudeTerms terms = c::latitudeTerms(latitudeRadians);
        for (const float orbit : orbits) {
          const c::LookAngles ours = c::computeShownLookAngles(terms, s.longitude, 9.0f, orbit);
          const c::LookAngles theirs = referenceAngles(r, latitudeRadians, s.longitude, 9.0f, orbit);
          ++rows;
          if (ours.visible) ++visible;
          if (sameRow(ours, theirs)) continue;
          // Differences past the twentieth are still counted, which the exit code relies on, but
          // not printed.
          if (++differing > 20) continue;
          const std::lock_guard<std::mutex> lock(printing);
          // Hexadecimal floats show each value exactly, so a difference in the last bit is
          // visible.
          std::printf("station %a %a, satellite %g: ours %a %a %a %a, correctly rounded steps %a %a %a %a\n",
                      static_cast<double>(s.latitude), static_cast<double>(s.longitude), static_cast<double>(orbit),
                      static_cast<double>(ours.centralAngle), static_cast<double>(ours.elevation),
                      static_cast<double>(ours.trueAzimuth), static_cast<double>(ours.magneticAzimuth),
                      static_cast<double>(theirs.centralAngle), static_cast<double>(theirs.elevation),
                      static_cast<double>(theirs.trueAzimuth), static_cast<double>(theirs.magneticAzimuth));
        }
      }
      // MPFR may keep cached constants per thread, so each worker frees its own before it ends.
      mpfr_free_cache();
    });
  }
  // The workers hold references to main's locals, and the totals are final only once all have
  // joined.
  for (std::thread& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("stations %zu, rows %llu, visible %llu, differing from correctly rounded steps %llu; %.1f s\n",
              stations.size(), static_cast<unsigned long long>(rows.load()),
              static_cast<unsigned long long>(visible.load()), static_cast<unsigned long long>(differing.load()),
              seconds);
  return differing == 0 ? 0 : 1;
}
