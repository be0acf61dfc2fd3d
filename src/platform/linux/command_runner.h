#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavir::platform {

// Of each captured stream this much is kept; the rest is read and dropped,
// so that a talkative command never blocks on a full pipe. Standard output
// keeps its start, where a command puts its answer; standard error keeps its
// end, where the reason a command gives up comes last.
inline constexpr std::size_t capturedOutputLimit = 64 * 1024;

// How a started command ended, with what it wrote.
struct CommandEnd {
  enum class Kind { exited, signalled, timedOut, lost };
  Kind kind = Kind::exited;
  // The exit status, the signal number, or (for `lost`) the errno of waitpid.
  int code = 0;
  std::string output;  // standard output, when captured
  std::string errors;  // standard error

  bool succeeded() const { return kind == Kind::exited && code == 0; }
};

// One command from PATH, started without a shell: messages in the C locale
// (the program's environment otherwise), a session of its own (so no
// terminal is its controlling terminal, and a hang-up of ours is not its),
// default signal actions and an empty signal mask whatever the run has set
// up. Its standard error is captured, its standard output captured or sent
// to /dev/null, its standard input /dev/null or a pipe that the caller
// writes. Every descriptor it gets is a copy made for it alone, so another
// command never holds this one's pipes open.
class RunningCommand {
 public:
  enum class Input { none, pipe };
  enum class Output { capture, discard };
  using Clock = std::chrono::steady_clock;

  RunningCommand() = default;
  // One still running is killed with its process group and reaped.
  ~RunningCommand();
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

  // 0, or the errno of the pipe or of the start that failed (ENOENT: no
  // such command on PATH).
  int start(const std::vector<std::string>& arguments, Input input, Output output);
  bool running() const { return pid_ > 0; }
  // The command leads its own process group: this is its id, -1 when none.
  pid_t processGroup() const { return pid_; }

  // The write end of its input pipe, handed over: the caller closes it.
  int takeInput();

  // Reads its output until it has ended or `deadline` has passed; past the
  // deadline its process group is killed and reaped (`timedOut`).
  CommandEnd wait(Clock::time_point deadline);
  // Kills its process group at once and reaps it.
  CommandEnd kill();

 private:
  // Waits up to `timeoutMs` for output, reads one chunk of each stream that
  // has some; true when something was read or a stream ended.
  bool readAvailable(int timeoutMs);
  void closeOutputs();
  CommandEnd ended(CommandEnd::Kind kind, int code);

  pid_t pid_ = -1;
  int input_ = -1;
  int outputFd_ = -1;
  int errorFd_ = -1;
  std::string output_;
  std::string errors_;
};

// Runs a command with /dev/null as input and both outputs captured, for at
// most `within`. Empty when it could not be started; `startError` then
// holds the errno.
std::optional<CommandEnd> runCommand(const std::vector<std::string>& arguments, std::chrono::milliseconds within,
                                     int& startError);

// The last line of `text` that holds something once control bytes (CR and
// the rest below 32, and 127) are taken out and blanks trimmed: the line
// of a command's standard error that gives its reason. Empty if none.
std::string lastMeaningfulLine(std::string_view text);

// "lp exited with status 1: lp: The printer or class does not exist",
// "lp ended by signal 9", "lp could not be waited for: ...": how a command
// that did not succeed ended, with the last line of its standard error.
// Not for `timedOut`, whose wording depends on what was waited for.
std::string describeCommandEnd(std::string_view name, const CommandEnd& end);

// "20 seconds", "250 milliseconds": a wait as the failure lines give it.
std::string describeWait(std::chrono::milliseconds wait);

}  // namespace tavir::platform
