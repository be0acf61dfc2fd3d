/*
 * Runs shell commands and the built program for the tests, and reads back what they leave in
 * pipes, files and /proc. The functions that start something build a command line and pass it to
 * runShell, which reports the exit status. Failures come back as values: an unreadable file is an
 * empty string, and an end without an exit code is -1.
 */
#include "support/program_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <cstdio>
#include <thread>

namespace tavir::testing {

std::string runShell(const std::string& command, int* status) {
  std::string output;
  // NOLINTNEXTLINE(cert-env33-c): running a shell command line is what this helper is for
  FILE* pipe = ::popen(command.c_str(), "r");
  // *status keeps the caller's value here, which is why callers set it to -1 first.
  if (!pipe) return output;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // The output has been read to its end, so the command can't be blocked on a full pipe while
  // pclose waits for it.
  const int result = ::pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::string privateDevUnavailable() {
  if (::geteuid() != 0) return "a private mount namespace needs root";
  int status = -1;
  // The order of the redirections matters: standard error takes the pipe first, then standard
  // output is dropped, so only the messages come back.
  std::string error =
      runShell("unshare -m sh -c 'mount --make-rprivate / && mount -t tmpfs tmpfs /dev' 2>&1 >/dev/null", &status);
  if (status == 0) return "";
  while (!error.empty() && error.back() == '\n') error.pop_back();
  return "no private mount namespace with a /dev of its own: " +
         (error.empty() ? "unshare ended with status " + std::to_string(status) : error);
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Needs a running test to take the name from. Within one test a suffix always gives the same path,
// so a second runRedirected overwrites the files of the first.
std::string testFile(const std::string& suffix) {
  // A parameterised test's name holds a '/'.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (c == '/') c = '-';
  return ::testing::TempDir() + "tavir-" + std::to_string(::getpid()) + "-" + name + suffix;
}

RedirectedRun runRedirected(const std::string& input, const std::string& prefix) {
  const std::string in = testFile(".in");
  const std::string out = testFile(".out");
  std::ofstream(in, std::ios::binary) << input;
  int status = -1;
  // -w makes setsid wait for the program and pass on its status, even where it has to fork.
  runShell(prefix + "setsid -w " + TAVIR_BINARY + " <" + in + " >" + out + " 2>/dev/null", &status);
  return {readFile(out), status};
}

int runProgram(const std::string& redirections, const std::string& prefix) {
  int status = -1;
  runShell("setsid -w timeout 10 /bin/sh -c '" + prefix + "exec " + TAVIR_BINARY + " " + redirections + "'", &status);
  return status;
}

char processState(const std::string& pid) {
  // As read from a pid file, with its line end.
  const std::string number = pid.substr(0, pid.find_first_not_of("0123456789"));
  if (number.empty()) return 0;
  // "pid (name) S ...": the state follows the name's closing parenthesis.
  const std::string stat = readFile("/proc/" + number + "/stat");
  // The last ") " counts, since a name may hold one itself: "42 (a) b) S 1" gives 'S'.
  const auto close = stat.rfind(") ");
  return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

bool waitForProcessEnd(const std::string& pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const char state = processState(pid);
    // A zombie counts as ended, because reaping it is up to its parent.
    if (state == 0 || state == 'Z' || state == 'X') return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // A single quote can't be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::vector<std::string> linesWithoutTrailingBlanks(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> rows;
  for (std::string row; std::getline(lines, row);) {
    // In a row of blanks nothing is found, and npos + 1 wraps to 0, which erases it all.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tavir::testing
