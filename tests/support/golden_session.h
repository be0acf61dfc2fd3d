#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::testing {

// The Dallas session (latitude 32, longitude 97, deviation 9, a printed
// chart ended with the space bar) as tests/golden/dallas_session.txt records
// it: the one record of a whole chart that the tests hold the program to.
// The file changes only by `make golden`, whose diff is read before it is
// committed; no test writes it.
struct GoldenSession {
  // Typed on the keyboard, and the same bytes as redirected standard input.
  std::string keys;
  // The display's rows, every cell, while the closing question waits.
  std::vector<std::string> screen;
  // Standard output of the run with both streams redirected.
  std::string standardOutput;
  // What the printer received, up to and with the page eject.
  std::string printer;
};

// The Dallas station's entry as typed: name, deviation, the decimal form,
// latitude and longitude, each reply with its Enter ("Dallas\r9\rd32\r97\r").
const std::string& dallasEntryKeys();
// The whole session's keys: "y" and Enter, the entry, the output choice
// ("s" or "p") and what answers the closing question (" " ends the run).
std::string dallasKeys(std::string_view outputChoice, std::string_view closingAnswer);

// Read from the checked-in file; a test fails at once when it is missing or
// malformed.
const GoldenSession& dallasSession();

// The same session as the program in this build runs it on in-memory
// devices: what `make golden` writes and what the golden file is checked
// against.
GoldenSession recordDallasSession();

// The file's text for a session, and a session from such a text.
std::string formatGoldenSession(const GoldenSession& session);
GoldenSession parseGoldenSession(const std::string& text);

// The golden file's path in the source tree.
std::string goldenSessionPath();

}  // namespace tavir::testing
