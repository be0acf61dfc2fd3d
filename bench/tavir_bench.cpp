// Costs of the chart's hot spots and of whole charts on the in-memory devices.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "arithmetic/decimal_to_extended.h"
#include "chart/angle_constants.h"
#include "chart/look_angles.h"
#include "chart/satellite_table.h"
#include "console/decimal_digits.h"
#include "console/numeric_field.h"
#include "console/reply_items.h"
#include "support/run_harness.h"

namespace {

using namespace tavir;

// Dallas, as the scripted example enters it: latitude 32, longitude 97, deviation 9.
constexpr float latitudeDegrees = 32.0F;
constexpr float longitude = 97.0F;
constexpr float deviation = 9.0F;

float latitudeRadians() {
  return static_cast<float>(static_cast<long double>(latitudeDegrees) * chart::degreesToRadians);
}

// One chart's worth of look angles, as a chart works them out: the
// latitude's terms once, then every row of the table up to its end marker.
void lookAnglesOverTheTable(benchmark::State& state) {
  const float latitude = latitudeRadians();
  chart::SatelliteTable table;
  int rows = 0;
  for (auto _ : state) {
    const chart::LatitudeTerms terms = chart::latitudeTerms(latitude);
    table.rewind();
    for (chart::SatelliteEntry entry = table.next(); !chart::isEndMarker(entry); entry = table.next()) {
      benchmark::DoNotOptimize(chart::computeLookAngles(terms, longitude, deviation, entry.orbitPosition));
      ++rows;
    }
  }
  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
}
BENCHMARK(lookAnglesOverTheTable);

// Values as a chart shows them: positions, azimuths, elevations, a heading value, and one
// that takes the overflow form.
constexpr float shownValues[] = {350.0F,  338.3F,   11.45F, 105.434F, 96.434F,  14.633F,
                                 -8.604F, 192.873F, 32.0F,  -5.0F,    1234.56F, 0.05F};

void formatNumericFieldChartValues(benchmark::State& state) {
  const console::NumericField field{3, true, 1};  // "###.#"
  for (auto _ : state) {
    for (const float value : shownValues) {
      benchmark::DoNotOptimize(console::formatNumericField(value, field));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(shownValues)));
}
BENCHMARK(formatNumericFieldChartValues);

void toDecimalDigitsChartValues(benchmark::State& state) {
  for (auto _ : state) {
    for (const float value : shownValues) {
      benchmark::DoNotOptimize(console::toDecimalDigits(value));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(shownValues)));
}
BENCHMARK(toDecimalDigitsChartValues);

// Replies as a user types them, one refused for overflow.
constexpr std::string_view replies[] = {"9", "32", "97", "104.99", "-13.4", " 346.6 ", "32.51", "1E39", "&H1F", "12 5"};

void readNumberItemReplies(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string_view reply : replies) {
      benchmark::DoNotOptimize(console::readNumberItem(reply, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(replies)));
}
BENCHMARK(readNumberItemReplies);

// The decimal conversion alone: the digits and powers of ten of the replies
// above, and the costliest there are, 19 digits at the ends of the range.
constexpr std::pair<std::uint64_t, long> typedDecimals[] = {{9, 0},    {32, 0},    {97, 0},    {10499, -2},
                                                            {134, -1}, {3466, -1}, {3251, -2}, {1, 39}};
constexpr std::pair<std::uint64_t, long> farDecimals[] = {{9999999999999999999U, -4969}, {9999999999999999999U, 4913}};

template <const auto& decimals>
void convertDecimals(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& [digits, exponent] : decimals) {
      benchmark::DoNotOptimize(arithmetic::decimalToExtended(digits, exponent));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(decimals)));
}
BENCHMARK(convertDecimals<typedDecimals>)->Name("decimalToExtendedTypedReplies");
BENCHMARK(convertDecimals<farDecimals>)->Name("decimalToExtendedEndsOfTheRange");

constexpr std::string_view scriptedSession = "y\rDallas\r9\rd32\r97\rs ";

// A whole run with both streams redirected: introduction, one screen-only chart, the space bar.
void wholeChartRedirected(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    testing::RunHarness run({.inputIsConsole = false, .outputIsConsole = false});
    run.streams().feedInput(scriptedSession);
    if (run.run() != 0) state.SkipWithError("the run did not end with status 0");
    bytes += run.standardOutput().size();
  }
  state.SetBytesProcessed(static_cast<long>(bytes));
}
BENCHMARK(wholeChartRedirected);

// The same run typed on the in-memory keyboard and drawn on the in-memory display.
void wholeChartOnTheDisplay(benchmark::State& state) {
  for (auto _ : state) {
    testing::RunHarness run;
    run.typeLine("y");
    run.typeLine("Dallas");
    run.typeLine("9");
    run.keys().type("d");
    run.typeLine("32");
    run.typeLine("97");
    run.keys().type("s ");
    if (run.run() != 0) state.SkipWithError("the run did not end with status 0");
    benchmark::DoNotOptimize(run.display());
  }
}
BENCHMARK(wholeChartOnTheDisplay);

}  // namespace

BENCHMARK_MAIN();
