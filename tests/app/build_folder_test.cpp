// scripts/configure, which every make target uses: a build folder always
// matches the flags asked for, and a folder for the tests serves the program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/program_runner.h"

namespace tavir::app {
namespace {

using testing::readFile;
using testing::runShell;

// A project that configures in a moment and records each configure and the
// value of its option; PROBE_FAIL makes the configure fail.
class BuildFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    runShell("rm -rf " + root_ + " && mkdir -p " + root_ + "/source");
    std::ofstream(root_ + "/source/CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\n"
                                                       "project(probe NONE)\n"
                                                       "option(PROBE_A \"\" OFF)\n"
                                                       "option(PROBE_FAIL \"\" OFF)\n"
                                                       "file(APPEND ${CMAKE_BINARY_DIR}/runs x)\n"
                                                       "file(WRITE ${CMAKE_BINARY_DIR}/seen ${PROBE_A})\n"
                                                       "if(PROBE_FAIL)\n"
                                                       "  message(FATAL_ERROR probe)\n"
                                                       "endif()\n";
  }
  void TearDown() override { runShell("rm -rf " + root_); }

  int configure(const std::string& arguments) {
    int status = -1;
    runShell(TAVIR_SOURCE_DIR "/scripts/configure " + root_ + "/source " + root_ + "/build " + arguments +
                 " >/dev/null 2>&1",
             &status);
    return status;
  }
  std::size_t configures() const { return readFile(root_ + "/build/runs").size(); }
  std::string option() const { return readFile(root_ + "/build/seen"); }

  const std::string root_ = testing::testFile(".folder");
};

TEST_F(BuildFolder, FollowsTheFlagsAskedForAndConfiguresOnlyWhenTheyChange) {
  struct Step {
    const char* arguments;
    int status;
    std::size_t configures;
    const char* option;
  };
  const Step steps[] = {
      {"-DPROBE_A=ON", 0, 1, "ON"},
      {"'  -DPROBE_A=ON '", 0, 1, "ON"},  // the same flags, other spacing
      {"''", 0, 2, "OFF"},                // left out: back at its default, not kept from the cache
      {"''", 0, 2, "OFF"},
      {"-DPROBE_A=ON", 0, 3, "ON"},
      {"'' -DPROBE_A=ON", 0, 3, "ON"},   // the folder's flags are accepted as they are
      {"'' -DPROBE_B=ON", 0, 4, "OFF"},  // flags neither asked for nor accepted
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.arguments);
    EXPECT_EQ(configure(step.arguments), step.status);
    EXPECT_EQ(configures(), step.configures);
    EXPECT_EQ(option(), step.option);
  }
}

TEST_F(BuildFolder, AFailedConfigureIsTriedAgainNextTime) {
  EXPECT_NE(configure("-DPROBE_FAIL=ON"), 0);
  EXPECT_NE(configure("-DPROBE_FAIL=ON"), 0);
  EXPECT_EQ(configures(), 2u);
  EXPECT_EQ(configure("''"), 0);
  EXPECT_EQ(configures(), 3u);
}

TEST_F(BuildFolder, AFolderConfiguredByHandIsConfiguredAgain) {
  int status = -1;
  runShell("cmake -S " + root_ + "/source -B " + root_ + "/build -G Ninja -DPROBE_A=ON >/dev/null 2>&1", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(configure("-DPROBE_A=ON"), 0);
  EXPECT_EQ(configures(), 2u);
  EXPECT_EQ(configure("-DPROBE_A=ON"), 0);
  EXPECT_EQ(configures(), 2u);
}

}  // namespace
}  // namespace tavir::app
