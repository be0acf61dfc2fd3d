// The built program between two pipes, as in `tavir | tee log` with replies
// typed one by one: however much output it gathers before a write, each
// prompt is out before the program waits for the reply to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/pty_program.h"

namespace tavir::app {
namespace {

// What comes out of `fd` until `text` has come, or two seconds have passed.
std::string readUntil(int fd, const std::string& text) { return testing::readUntil(fd, text, std::chrono::seconds(2)); }

TEST(PipedRun, EachPromptIsOutBeforeTheProgramWaitsForItsReply) {
  int toProgram[2];
  int fromProgram[2];
  ASSERT_EQ(::pipe(toProgram), 0);
  ASSERT_EQ(::pipe(fromProgram), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();  // no controlling terminal: nothing to draw on
    ::dup2(toProgram[0], STDIN_FILENO);
    ::dup2(fromProgram[1], STDOUT_FILENO);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDERR_FILENO);
    for (int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1], quiet}) ::close(fd);
    ::execl("/bin/sh", "sh", "-c", "exec " TAVIR_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toProgram[0]);
  ::close(fromProgram[1]);
  ::signal(SIGPIPE, SIG_IGN);

  // Each reply goes in only once its prompt has come out.
  struct Step {
    const char* prompt;
    const char* reply;
  };
  const Step steps[] = {
      {"Continue (Y/n)? ", "y\r"},     {"Location name: ", "Dallas\r"},
      {"Magnetic Deviation? ", "9\r"}, {"(D)=Decimal      (M)=Minutes/Seconds", "d"},
      {"  Latitude: ? ", "32\r"},      {" Longitude: ? ", "97\r"},
      {"Screen and [P]rinter ?", "s"}, {"any other key for another", " "},
  };
  for (const Step& step : steps) {
    const std::string got = readUntil(fromProgram[0], step.prompt);
    EXPECT_NE(got.find(step.prompt), std::string::npos) << "waited for: " << step.prompt << "\ngot: " << got;
    const std::string reply = step.reply;
    EXPECT_EQ(::write(toProgram[1], reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
  }
  ::close(toProgram[1]);
  readUntil(fromProgram[0], "never");  // what is left, to the end
  ::close(fromProgram[0]);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tavir::app
