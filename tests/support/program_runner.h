#pragma once

#include <string>

namespace tavir::testing {

// What the built program wrote to its redirected standard output, and its status.
struct RedirectedRun {
  std::string output;
  int status;
};

// Runs the built program with standard input from `input` and standard
// output to a file, with no controlling terminal. Each test gets files of
// its own, so tests may run at once.
RedirectedRun runRedirected(const std::string& input, const std::string& prefix = "");

// Runs a shell command, returning its standard output.
std::string runShell(const std::string& command, int* status = nullptr);

std::string readFile(const std::string& path);
// A file name for this test: temporary directory, process and test name.
std::string testFile(const std::string& suffix);

}  // namespace tavir::testing
