// Any command-line argument is refused before the terminal is touched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;

struct Refusal {
  std::string terminalBytes;
  int status;
  bool settingsKept;
};

// Runs the program with the arguments, all three streams on a fresh terminal.
Refusal runOnTerminal(std::vector<std::string> arguments) {
  PseudoTerminal terminal;
  EXPECT_TRUE(terminal.ok());
  termios before{};
  EXPECT_EQ(::tcgetattr(terminal.slave(), &before), 0);
  std::vector<char*> argv{const_cast<char*>(TAVIR_BINARY)};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal.slave(), fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  termios after{};
  EXPECT_EQ(::tcgetattr(terminal.slave(), &after), 0);
  return {terminal.drain(), WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          platform::testing::sameSettings(before, after)};
}

TEST(CommandLine, AnyArgumentIsAUsageErrorAndLeavesTheTerminalAlone) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {""}, {"-"}, {"Dallas", "32", "97"}}) {
    const Refusal refusal = runOnTerminal(arguments);
    EXPECT_EQ(refusal.status, 2) << arguments.front();
    EXPECT_TRUE(refusal.settingsKept) << arguments.front();
    // One line on standard error (the terminal turns its line end into CR LF),
    // and not a byte of drawing or terminal control.
    EXPECT_EQ(refusal.terminalBytes, "tavir: takes no arguments (see tavir(1))\r\n") << arguments.front();
  }
}

TEST(CommandLine, RefusalWritesNothingOnStandardOutput) {
  const std::string out = ::testing::TempDir() + "tavir-args-" + std::to_string(::getpid()) + ".out";
  const std::string err = out + ".err";
  const std::string command = std::string(TAVIR_BINARY) + " -x </dev/null >" + out + " 2>" + err;
  // NOLINTNEXTLINE(cert-env33-c): the shell's redirections put the program's two streams in files
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  FILE* output = std::fopen(out.c_str(), "rb");
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(std::fgetc(output), EOF);
  std::fclose(output);
  std::remove(out.c_str());
  std::remove(err.c_str());
}

}  // namespace
}  // namespace tavir::app
