#pragma once

#include <chrono>
#include <string>
#include <vector>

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

// Runs the built program under /bin/sh as `exec TAVIR <redirections>`, so
// that the redirections (such as "<&-" or ">out 2>err") apply to the program
// itself; `prefix` comes before the exec, in the same shell. Neither may
// hold a single quote. The run has no
// controlling terminal and is killed after 10 s, which reads as status 124.
int runProgram(const std::string& redirections, const std::string& prefix = "");

// The state letter of a process in /proc ('R', 'S', 'T' for stopped, 'Z' for
// ended and not yet reaped), or 0 when there is no such process. `pid` may
// end in a line end, as read from a file.
char processState(const std::string& pid);
// Waits until the process has ended (gone, or a zombie); false on timeout.
// A test first makes sure the pid is that of its running process.
bool waitForProcessEnd(const std::string& pid, std::chrono::milliseconds timeout);

// Why this test process can't make a private mount namespace whose /dev is
// an empty tmpfs, as unshare and mount say it (not root, or in a chroot
// where the root's propagation can't be changed); empty when it can.
std::string privateDevUnavailable();

// `text` as one word for /bin/sh, in single quotes.
std::string shellQuoted(const std::string& text);
// The lines of `text`, each without its trailing blanks, as a terminal's
// captured screen or history is compared.
std::vector<std::string> linesWithoutTrailingBlanks(const std::string& text);

// Runs a shell command, returning its standard output.
std::string runShell(const std::string& command, int* status = nullptr);

std::string readFile(const std::string& path);
// A file name for this test: temporary directory, process and test name.
std::string testFile(const std::string& suffix);

}  // namespace tavir::testing
