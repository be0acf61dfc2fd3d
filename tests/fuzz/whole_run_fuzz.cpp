// A whole run on the in-memory platform with any standard input: it ends
// with status 0 or 255, and no "nan" or "inf" ever reaches the screen,
// standard output or the printer.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "support/run_harness.h"

namespace {

bool showsNoInfinityOrNan(std::string_view text) {
  for (const std::string_view word : {"nan", "inf", "NAN", "INF", "NaN", "Inf"}) {
    if (text.find(word) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return -1;
  tavir::testing::RunHarness::Options options;
  options.inputIsConsole = false;
  options.outputIsConsole = (data[0] & 1) != 0;
  tavir::testing::RunHarness run(options);
  // The location name is shown as typed: without "a" and "f" no reply can
  // spell the words itself.
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  for (char& c : input) {
    if (c == 'a' || c == 'A') c = 'b';
    if (c == 'f' || c == 'F') c = 'g';
  }
  run.streams().feedInput(input);
  if (data[0] & 2) run.printer().failWriteAt(data[0] >> 2, tavir::platform::PrinterStatus::outOfPaper);

  const int status = run.run();
  FUZZ_REQUIRE(status == 0 || status == 255);
  FUZZ_REQUIRE(showsNoInfinityOrNan(run.standardOutput()));
  FUZZ_REQUIRE(showsNoInfinityOrNan(run.screenText()));
  FUZZ_REQUIRE(showsNoInfinityOrNan(run.printer().bytes()));
  return 0;
}
