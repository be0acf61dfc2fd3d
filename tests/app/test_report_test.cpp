// scripts/run-tests, which make check, make test and make terminal-test end
// with: each skipped test is named with the reason it gives, and the tests'
// status is ctest's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/program_runner.h"

namespace tavir::app {
namespace {

using testing::runShell;

// A project whose tests print what GoogleTest prints for a skip, with the
// skip expression gtest_discover_tests gives each test.
class TestReport : public ::testing::Test {
 protected:
  void SetUp() override {
    runShell("rm -rf " + root_ + " && mkdir -p " + root_ + "/source");
    std::ofstream(root_ + "/source/CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.25)\n"
           "project(probe NONE)\n"
           "option(PROBE_FAIL \"\" OFF)\n"
           "enable_testing()\n"
           "function(probe name output)\n"
           "  add_test(NAME ${name} COMMAND printf ${output})\n"
           "  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n"
           "endfunction()\n"
           "probe(Probe.Skips \"[ RUN      ] Probe.Skips\\\\nprobe.cpp:3: Skipped\\\\nno printer\\\\nhere\\\\n\\\\n"
           "[  SKIPPED ] Probe.Skips (0 ms)\\\\n[  SKIPPED ] 1 test, listed below:\\\\n[  SKIPPED ] "
           "Probe.Skips\\\\n\")\n"
           "probe(Probe.SkipsSaysNothing \"[ RUN      ] Probe.SkipsSaysNothing\\\\nprobe.cpp:9: Skipped\\\\n\\\\n"
           "[  SKIPPED ] Probe.SkipsSaysNothing (0 ms)\\\\n\")\n"
           "probe(Probe.Passes \"[ RUN      ] Probe.Passes\\\\nSkipped\\\\n[       OK ] Probe.Passes (0 ms)\\\\n\")\n"
           "if(PROBE_FAIL)\n"
           "  add_test(NAME Probe.Fails COMMAND false)\n"
           "endif()\n"
           // Fails the first time it runs, and passes after.
           "if(PROBE_TERMINAL_FAILS_ONCE)\n"
           "  add_test(NAME Probe.TerminalFailsOnce COMMAND sh -c \"! mkdir ran-once\")\n"
           "  set_tests_properties(Probe.TerminalFailsOnce PROPERTIES LABELS terminal)\n"
           "endif()\n"
           // The same against a print scheduler, under a name with blanks, as
           // a parameterised test's is.
           "if(PROBE_SPOOLER_FAILS_ONCE)\n"
           "  add_test(NAME \"Probe.SchedulerFailsOnce  # GetParam() = 1\" COMMAND sh -c \"! mkdir ran-once\")\n"
           "  set_tests_properties(\"Probe.SchedulerFailsOnce  # GetParam() = 1\" PROPERTIES LABELS spooler)\n"
           "endif()\n";
  }
  void TearDown() override { runShell("rm -rf " + root_); }

  std::string report(const std::string& options, int* status) {
    runShell("cmake -S " + root_ + "/source -B " + root_ + "/build " + options + " >/dev/null 2>&1");
    const std::string output = runShell(TAVIR_SOURCE_DIR "/scripts/run-tests " + root_ + "/build 2>&1", status);
    std::string skipped;
    for (const std::string& line : testing::linesWithoutTrailingBlanks(output))
      if (line.rfind("skipped: ", 0) == 0) skipped += line + "\n";
    return skipped;
  }

  const std::string root_ = testing::testFile(".project");
};

TEST_F(TestReport, NamesEachSkippedTestWithItsReason) {
  int status = -1;
  EXPECT_EQ(report("-DPROBE_FAIL=OFF", &status),
            "skipped: Probe.Skips: no printer here\n"
            "skipped: Probe.SkipsSaysNothing: (no reason given)\n");
  EXPECT_EQ(status, 0);
}

TEST_F(TestReport, KeepsTheFailureOfTheTests) {
  int status = -1;
  EXPECT_EQ(report("-DPROBE_FAIL=ON", &status),
            "skipped: Probe.Skips: no printer here\n"
            "skipped: Probe.SkipsSaysNothing: (no reason given)\n");
  EXPECT_NE(status, 0);
}

// A test in a real terminal that failed runs once more, and passes then;
// a failure of any other test stays (above).
TEST_F(TestReport, RunsATerminalTestThatFailedOnceMore) {
  int status = -1;
  report("-DPROBE_TERMINAL_FAILS_ONCE=ON", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(TestReport, RunsATestAgainstTheSchedulerThatFailedOnceMore) {
  int status = -1;
  report("-DPROBE_SPOOLER_FAILS_ONCE=ON", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(TestReport, KeepsTheFailureWhenAnotherTestFailedBesideATerminalOne) {
  int status = -1;
  report("-DPROBE_TERMINAL_FAILS_ONCE=ON -DPROBE_FAIL=ON", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace tavir::app
