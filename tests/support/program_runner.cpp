#include "support/program_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <cstdio>

namespace tavir::testing {

std::string runShell(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int result = ::pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string testFile(const std::string& suffix) {
  return ::testing::TempDir() + "tavir-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
}

RedirectedRun runRedirected(const std::string& input, const std::string& prefix) {
  const std::string in = testFile(".in");
  const std::string out = testFile(".out");
  std::ofstream(in, std::ios::binary) << input;
  int status = -1;
  runShell(prefix + "setsid -w " + TAVIR_BINARY + " <" + in + " >" + out + " 2>/dev/null", &status);
  return {readFile(out), status};
}

}  // namespace tavir::testing
