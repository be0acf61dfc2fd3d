/*
 * Starts a console on the harness's in-memory devices, so harness_ has to be constructed before
 * console_.
 */
#include "support/console_fixture.h"

#include "console/termination.h"

namespace tavir::testing {

ConsoleFixture::ConsoleFixture(RunHarness::Options options)
    : harness_(options), console_(std::make_unique<console::Console>(harness_.devices())) {
  console::startProgram(*console_);
}

std::string ConsoleFixture::standardOutput() {
  // The harness sees gathered output only after this flush.
  console_->flush(console::Flush::all);
  return harness_.standardOutput();
}

}  // namespace tavir::testing
