#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "console/console.h"
#include "console/termination.h"
#include "support/run_harness.h"

namespace tavir::testing {

// The console services on in-memory devices, started as at the beginning of
// a run, for tests of single services.
class ConsoleFixture {
 public:
  explicit ConsoleFixture(RunHarness::Options options = {});

  RunHarness& devices() { return harness_; }
  console::Console& console() { return *console_; }
  std::string row(int number) const { return harness_.row(number); }
  int cursorRow() const { return harness_.displayConst().cursorRow(); }
  int cursorColumn() const { return harness_.displayConst().cursorColumn(); }
  // Standard output including what is still gathered for the next burst.
  std::string standardOutput();

 private:
  RunHarness harness_;
  std::unique_ptr<console::Console> console_;
};

// Runs a service that is expected to end the run; returns how it ended, or
// nothing when the run did not end.
template <typename Action>
std::optional<console::RunOutcome> outcomeOf(Action&& action) {
  try {
    action();
  } catch (const console::RunEnded& end) {
    return end.outcome;
  }
  return std::nullopt;
}

// As outcomeOf, the exit status only; -1 when the run did not end.
template <typename Action>
int exitStatusOf(Action&& action) {
  const std::optional<console::RunOutcome> outcome = outcomeOf(std::forward<Action>(action));
  return outcome ? outcome->exitStatus : -1;
}

}  // namespace tavir::testing
