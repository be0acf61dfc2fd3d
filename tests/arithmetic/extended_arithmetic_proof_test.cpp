// The proof of the software extended type against the x87, on a sample in
// every run, and its build with a deliberately faulty rounding, which it
// must catch. The proof runs on x86-64 only.
#if defined(__x86_64__)

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program_runner.h"

namespace tavir::arithmetic {
namespace {

// The number after `label` in `line`, or nothing.
std::optional<std::uint64_t> countAfter(const std::string& line, const std::string& label) {
  const auto at = line.find(label);
  if (at == std::string::npos) return std::nullopt;
  return std::strtoull(line.c_str() + at + label.size(), nullptr, 10);
}

// Each operation's line, "NAME cases N, differences D[; zero Z, ...]", by name.
std::map<std::string, std::string> linesIn(const std::string& output) {
  std::map<std::string, std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    const auto cases = line.find(" cases ");
    if (cases == std::string::npos || line.front() == ' ') continue;
    lines[line.substr(0, line.find_last_not_of(' ', cases) + 1)] = line;
  }
  return lines;
}

const char* const operations[] = {"add",     "subtract", "multiply",   "divide",  "square root",
                                  "compare", "to float", "from float", "from int"};

std::string proofCommand(const std::string& program, const std::string& options) {
  return std::string(TAVIR_BUILD_DIR) + "/" + program + " " + options + " --count 3000000 --seed 21 --threads 2";
}

TEST(ExtendedArithmeticProof, FindsNoDifferenceOnASample) {
  int status = -1;  // stays so if the program can't be run
  const std::string output = tavir::testing::runShell(proofCommand("extended_arithmetic_proof", ""), &status);
  EXPECT_EQ(status, 0) << output;
  const auto lines = linesIn(output);
  for (const char* operation : operations) {
    ASSERT_TRUE(lines.contains(operation)) << operation << "\n" << output;
    const std::string& line = lines.at(operation);
    EXPECT_GE(countAfter(line, " cases "), 3000000u) << line;
    EXPECT_EQ(countAfter(line, ", differences "), 0u) << line;
  }
  // The sample reaches every part of the format: the denormals and the
  // overflow of each rounded result, and NaNs.
  for (const char* operation : {"add", "subtract", "multiply", "divide", "to float"}) {
    for (const char* kind : {"; zero ", ", denormal ", ", normal ", ", infinity ", ", NaN "}) {
      EXPECT_GT(countAfter(lines.at(operation), kind).value_or(0), 10000u) << operation << kind;
    }
  }
  EXPECT_NE(output.find("\ndifferences 0, "), std::string::npos) << output;
}

// Ties rounded away from zero show wherever a result can be a tie (sums
// and products, never a quotient or a root); dropped sticky bits wherever
// a result is inexact. Each is reported with its operands.
TEST(ExtendedArithmeticProof, FindsAFaultyRounding) {
  const struct {
    const char* fault;
    std::vector<std::string> faulty, sound;
  } faults[] = {
      {"ties-away", {"add", "subtract", "multiply"}, {"divide", "square root", "compare"}},
      {"dropped-sticky", {"add", "subtract", "multiply", "divide", "square root"}, {"compare"}},
  };
  for (const auto& fault : faults) {
    int status = -1;
    const std::string output = tavir::testing::runShell(proofCommand("extended_arithmetic_proof_faulty",
                                                                     std::string("--fault ") + fault.fault),
                                                        &status);
    EXPECT_EQ(status, 1) << fault.fault << "\n" << output;
    const auto lines = linesIn(output);
    for (const std::string& operation : fault.faulty) {
      ASSERT_TRUE(lines.contains(operation)) << operation << "\n" << output;
      EXPECT_GT(countAfter(lines.at(operation), ", differences ").value_or(0), 0u) << fault.fault << " " << operation;
    }
    for (const std::string& operation : fault.sound) {
      ASSERT_TRUE(lines.contains(operation)) << operation << "\n" << output;
      EXPECT_EQ(countAfter(lines.at(operation), ", differences "), 0u) << fault.fault << " " << operation;
    }
    EXPECT_NE(output.find(": software "), std::string::npos) << output;
    EXPECT_EQ(output.find("\ndifferences 0, "), std::string::npos) << output;
  }
}

// The faulty rounding is the proof's alone: the program's library has the
// true one and nothing of the fault.
TEST(ExtendedArithmeticProof, TheProgramHoldsNoFaultyRounding) {
  int status = -1;
  const std::string symbols = tavir::testing::runShell("nm -C " TAVIR_BUILD_DIR "/libtavir_core.a", &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(symbols.find("tavir::arithmetic::softExtended::roundedExtended"), std::string::npos);
  EXPECT_EQ(symbols.find("roundingFault"), std::string::npos);
  EXPECT_EQ(symbols.find("exactRoundedExtended"), std::string::npos);
}

}  // namespace
}  // namespace tavir::arithmetic

#endif
