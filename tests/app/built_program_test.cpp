// The built program, run as a user runs it with its standard streams
// redirected or closed (in a real terminal: terminal_session_run_test.cpp).
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include "support/chart_transcripts.h"
#include "support/golden_session.h"
#include "support/program_runner.h"

namespace tavir::app {
namespace {

using testing::readFile;
using testing::runShell;

const std::string binary = TAVIR_BINARY;

const std::string introduction = testing::crlfLines(testing::introductionLines());

TEST(BuiltProgram, RedirectedNRun) {
  const testing::RedirectedRun run = testing::runRedirected("n\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? n\r\n");
}

TEST(BuiltProgram, RedirectedInputEndingInAReplyIsError62) {
  const testing::RedirectedRun run = testing::runRedirected("yes");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output.substr(0, introduction.size() + 18), introduction + "Continue (Y/n)? \r\n");
  EXPECT_EQ(run.output.find("Input past end of file in module TAVIR    at address "), introduction.size() + 18);
  // The site is the same whichever compiler built the program, for whichever
  // processor: this suite runs under GCC and Clang, and on aarch64.
  EXPECT_TRUE(run.output.ends_with("at address 00A7:0029\r\n")) << run.output;
}

// Input that ends where the dialogue itself waits for a key ends the run as
// the space bar does: status 0, nothing after the question.
TEST(BuiltProgram, RedirectedInputEndingAtTheDialoguesKeysEndsTheRunWithStatus0) {
  struct Case {
    const char* input;
    const char* lastWords;
  };
  for (const Case& each : {Case{"y\rDallas\r9\rd32\r97\r", " Ouput to [S]creen    or    Screen and [P]rinter ?"},
                           Case{"y\rDallas\r9\rd32\r97\rs", "  Press <SPACE BAR> to END, any other key for another"}}) {
    const testing::RedirectedRun run = testing::runRedirected(each.input);
    EXPECT_EQ(run.status, 0) << each.input;
    EXPECT_TRUE(run.output.ends_with(each.lastWords)) << run.output;
    EXPECT_EQ(run.output.find("in module TAVIR"), std::string::npos) << run.output;
  }
}

TEST(BuiltProgram, AFullStandardOutputEndsTheRunWith255AndIsNamedOnStandardError) {
  // The space bar ends the run where the dialogue returns; input that ends at
  // the closing question ends it deep in the run. Both come to the same end.
  for (const std::string& replies : {testing::dallasKeys("s", " "), testing::dallasKeys("s", "")}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(replies)));
    const std::string in = testing::testFile(".in");
    const std::string err = testing::testFile(".err");
    std::ofstream(in, std::ios::binary) << replies;
    int status = -1;
    runShell("setsid -w " + binary + " <" + in + " >/dev/full 2>" + err, &status);
    EXPECT_EQ(status, 255);
    EXPECT_EQ(readFile(err), "tavir: standard output: No space left on device\n");
  }
}

// A closed standard descriptor reads and writes as /dev/null: nothing the
// program opens later takes its place.
struct ClosedDescriptorCase {
  const char* name;
  std::string input;   // "<&-", or the redirection of standard input
  std::string output;  // ">&-", or the redirection of standard output
  std::string error;   // "2>&-", or the redirection of standard error
  int status;
  // The run the output must equal: the same redirections, with /dev/null
  // for the closed ones.
  std::string sameAs;
};

void PrintTo(const ClosedDescriptorCase& c, std::ostream* out) { *out << c.name; }

class ClosedStandardDescriptor : public ::testing::TestWithParam<ClosedDescriptorCase> {};

TEST_P(ClosedStandardDescriptor, BehavesAsDevNull) {
  const ClosedDescriptorCase& c = GetParam();
  const std::string chart = testing::testFile(".keys");
  const std::string out = testing::testFile(".out");
  const std::string err = testing::testFile(".err");
  const std::string reference = testing::testFile(".reference");
  std::ofstream(chart, std::ios::binary) << testing::dallasKeys("s", " ");
  auto expand = [&](std::string redirection) {
    for (const auto& [name, path] :
         {std::pair{"@chart", chart}, {"@out", out}, {"@err", err}, {"@reference", reference}})
      if (const auto at = redirection.find(name); at != std::string::npos)
        redirection.replace(at, std::string(name).size(), path);
    return redirection;
  };
  std::remove(out.c_str());
  EXPECT_EQ(testing::runProgram(expand(c.input + " " + c.output + " " + c.error)), c.status);
  EXPECT_EQ(readFile(err), "");
  EXPECT_EQ(testing::runProgram(expand(c.sameAs)), c.status);
  EXPECT_EQ(readFile(out), readFile(reference));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedStandardDescriptor,
    ::testing::Values(
        // "Input past end of file", 255, as with standard input from /dev/null.
        ClosedDescriptorCase{"Input", "<&-", ">@out", "2>@err", 255, "</dev/null >@reference"},
        // Silently, as a standard output to /dev/null: the chart reaches no one.
        ClosedDescriptorCase{"Output", "<@chart", ">&-", "2>@err", 0, "<@chart >/dev/null"},
        ClosedDescriptorCase{"InputAndOutput", "<&-", ">&-", "2>@err", 255, "</dev/null >/dev/null"},
        ClosedDescriptorCase{"StandardError", "<@chart", ">@out", "2>&-", 0, "<@chart >@reference"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltProgram, WithoutADevNullToOpenAClosedDescriptorEndsTheRunWith255AndALine) {
  const std::string err = testing::testFile(".err");
  // A private mount namespace whose /dev is empty.
  if (const std::string why = testing::privateDevUnavailable(); !why.empty()) GTEST_SKIP() << why;
  int status = -1;
  runShell("setsid -w timeout 10 unshare -m /bin/sh -c 'mount -t tmpfs none /dev && exec " + binary + " <&- 2>" + err +
               "'",
           &status);
  EXPECT_EQ(status, 255);
  EXPECT_EQ(readFile(err), "tavir: /dev/null: No such file or directory\n");
}

TEST(BuiltProgram, InputAndOutputRedirectedItRunsOnA64KiBStack) {
  const std::string in = testing::testFile(".in");
  const std::string out = testing::testFile(".out");
  std::ofstream(in, std::ios::binary) << testing::dallasKeys("s", " ");
  int status = -1;
  runShell(
      "setsid -w timeout 10 env -i PATH=/usr/bin:/bin TERM=xterm-256color HOME=/tmp /bin/sh -c 'ulimit -s 64 && exec " +
          binary + " <" + in + " >" + out + " 2>/dev/null'",
      &status);
  EXPECT_EQ(status, 0);
  const std::string output = readFile(out);
  EXPECT_EQ(output.rfind(introduction, 0), 0u);
  EXPECT_NE(output.find(testing::crlfLines(testing::dallasScreenRows())), std::string::npos);
}

}  // namespace
}  // namespace tavir::app
