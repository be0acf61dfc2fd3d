// Writes the Dallas session as this build's program runs it, in the golden
// file's form, to standard output: `make golden` puts it into
// tests/golden/dallas_session.txt, and its diff is read before it is committed.
#include <cstdio>
#include <exception>
#include <string>

#include "support/golden_session.h"

int main() {
  try {
    const std::string text = tavir::testing::formatGoldenSession(tavir::testing::recordDallasSession());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "record_golden_session: %s\n", failure.what());
    return 1;
  }
}
