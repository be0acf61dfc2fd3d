/*
 * Joins the in-memory devices into one Platform and hands it to the program entry; a test scripts
 * the input before run() and reads the results after it.
 */
#include "support/run_harness.h"

#include "app/program.h"

namespace tavir::testing {

RunHarness::RunHarness() : RunHarness(Options{}) {}

// Members are built in order of declaration, so devices_ must stay declared after the five devices
// it is given.
RunHarness::RunHarness(Options options)
    : display_(options.width, options.height, options.sink),
      streams_(options.inputIsConsole, options.outputIsConsole),
      devices_{display_, keyboard_, streams_, printer_, system_} {}

void RunHarness::typeLine(std::string_view line) {
  keyboard_.type(line);
  keyboard_.press(platform::KeyEvent::character(13));
}

int RunHarness::run() { return app::runProgram(devices_).exitStatus; }

std::string RunHarness::row(int number) const {
  std::string text = display_.rowText(number);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Empty rows between others keep their newline: "A", "" and "B" give "A\n\nB\n". A blank screen
// gives "".
std::string RunHarness::screenText() const {
  std::string all;
  int lastNonEmpty = 0;
  for (int r = 1; r <= display_.height(); ++r)
    if (!row(r).empty()) lastNonEmpty = r;
  for (int r = 1; r <= lastNonEmpty; ++r) {
    all += row(r);
    all += '\n';
  }
  return all;
}

}  // namespace tavir::testing
