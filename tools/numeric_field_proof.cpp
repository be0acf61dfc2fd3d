// Proves that a numeric field's integer route gives the same text as its
// decimal-digit route (src/console/numeric_field.cpp), for every finite float
// the integer route takes, under each of the chart's templates and six more.
//
//   numeric_field_proof
//
// Prints each template's count of values and differences and the time; exits
// 1 on any difference.
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/numeric_field.h"

namespace {

using tavir::console::NumericField;

struct Template {
  const char* text;
  NumericField field;
};

// The chart's three, then narrower, wider, point-first and whole-number shapes.
const Template templates[] = {
    {"###.#", {3, true, 1}},     {"###.##", {3, true, 2}},   {"##.#", {2, true, 1}},
    {"#", {1, false, 0}},        {".##", {0, true, 2}},      {"#.###", {1, true, 3}},
    {"####.####", {4, true, 4}}, {"#######", {7, false, 0}}, {"##.#######", {2, true, 7}},
};

}  // namespace

int main() {
  const auto start = std::chrono::steady_clock::now();
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  bool allSame = true;
  for (const Template& t : templates) {
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> taken{0}, differences{0};
    constexpr std::uint64_t chunk = 1u << 20;
    constexpr std::uint64_t patterns = std::uint64_t{1} << 32;
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) {
      workers.emplace_back([&] {
        std::uint64_t localTaken = 0, localDifferences = 0;
        for (std::uint64_t first = next.fetch_add(chunk); first < patterns; first = next.fetch_add(chunk)) {
          for (std::uint64_t u = first; u < first + chunk; ++u) {
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(u));
            if (!std::isfinite(value)) continue;
            const std::optional<std::string> byIntegers = tavir::console::formatNumericFieldByIntegers(value, t.field);
            if (!byIntegers) continue;
            ++localTaken;
            if (*byIntegers != tavir::console::formatNumericFieldByDecimalDigits(value, t.field)) {
              if (++localDifferences <= 5) std::printf("%s: %a differs\n", t.text, static_cast<double>(value));
            }
          }
        }
        taken += localTaken;
        differences += localDifferences;
      });
    }
    for (std::thread& w : workers) w.join();
    std::printf("%-11s values by the integer route %llu, differences %llu\n", t.text,
                static_cast<unsigned long long>(taken.load()), static_cast<unsigned long long>(differences.load()));
    std::fflush(stdout);
    if (differences != 0) allSame = false;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f s\n", seconds);
  return allSame ? 0 : 1;
}
