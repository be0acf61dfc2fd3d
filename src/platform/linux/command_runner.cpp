/*
 * Runs other programs through posix_spawnp, gathers what they write and reports how they ended.
 * start() makes the pipes and spawns; wait() then alternates between waitpid and readAvailable()
 * until the command is reaped or the deadline passes, when kill() takes over. A running command's
 * end goes through ended(), which drains and closes the pipes and resets pid_, so the same object
 * can start another command. The text functions at the end turn a CommandEnd or a wait into words
 * for messages.
 */
#include "platform/linux/command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace tavir::platform {
namespace {

using Clock = RunningCommand::Clock;

// How often a wait looks whether the command has ended.
constexpr std::chrono::milliseconds reapInterval{10};

// Resets the descriptor to -1, so closing twice is harmless; start() and the destructor count on
// this.
void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// With SIGCHLD ignored (a disposition a parent may hand down) the system
// reaps children itself and their status is lost: take the default back.
void keepChildrenWaitable() {
  struct sigaction current {};
  if (::sigaction(SIGCHLD, nullptr, &current) != 0) return;
  // sa_handler has a meaning only when SA_SIGINFO is not set, so the flag is tested first.
  const bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
  // SA_NOCLDWAIT loses the status in the same way, even with a real handler. Any other handler is
  // left in place.
  if (!ignored && !(current.sa_flags & SA_NOCLDWAIT)) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(SIGCHLD, &standard, nullptr);
}

// The program's environment with messages in the C locale: the answers are
// read, and the reasons shown, as the commands give them untranslated.
std::vector<std::string> untranslatedEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    // An inherited LC_ALL is left out, since a lookup could find it before the one added below.
    if (text.starts_with("LC_ALL=") || text.starts_with("LANGUAGE=")) continue;
    entries.emplace_back(text);
  }
  entries.emplace_back("LC_ALL=C");
  return entries;
}

// Owns the file actions and attributes of one spawn. The destructor destroys both, hence no
// copying.
class SpawnSettings {
 public:
  SpawnSettings() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
    // Ignored signals and the signal mask survive an exec, so every signal is put back to its
    // default and the mask emptied.
    sigset_t all;
    sigfillset(&all);
    ::posix_spawnattr_setsigdefault(&attributes_, &all);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSettings() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  void openNull(int fd, int flags) { ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0); }
  // The copy made by dup2 stays open across the exec, while the pipe's own descriptors, opened
  // with O_CLOEXEC, vanish there.
  void useDescriptor(int from, int fd) { ::posix_spawn_file_actions_adddup2(&actions_, from, fd); }

  // 0 or the errno of the start.
  int spawn(pid_t& pid, const std::vector<std::string>& arguments) {
    // The pointers borrow from `arguments` and `environment`, which must both outlive the spawn
    // call; each array ends with a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = untranslatedEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    return ::posix_spawnp(&pid, argv[0], &actions_, &attributes_, argv.data(), envp.data());
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// With 65000 bytes kept, a chunk of 4096 adds only its first 536, up to the limit of 65536.
void keepStart(std::string& kept, const char* data, std::size_t size) {
  if (kept.size() < capturedOutputLimit) kept.append(data, std::min(size, capturedOutputLimit - kept.size()));
}

// The last capturedOutputLimit bytes. The text is cut only when it has grown
// to twice the limit, so that each byte is moved a bounded number of times.
void keepEnd(std::string& kept, const char* data, std::size_t size) {
  if (size >= capturedOutputLimit) {
    kept.assign(data + (size - capturedOutputLimit), capturedOutputLimit);
    return;
  }
  kept.append(data, size);
  // 131000 bytes kept and 4096 new make 135096, past 131072, so the first 69560 go and 65536 stay.
  if (kept.size() >= 2 * capturedOutputLimit) kept.erase(0, kept.size() - capturedOutputLimit);
}

// Between its cuts keepEnd() may hold almost twice the limit; ended() calls this for the final
// cut.
void trimToEnd(std::string& kept) {
  if (kept.size() > capturedOutputLimit) kept.erase(0, kept.size() - capturedOutputLimit);
}

// Takes an unsigned char so that bytes from 128 up, as in UTF-8 text, don't turn negative and
// count as control bytes.
bool isControl(unsigned char c) { return c < 32 || c == 127; }

}  // namespace

RunningCommand::~RunningCommand() {
  // kill() closes the descriptors through ended(), so the closes below then find -1.
  if (running()) (void)kill();
  closeQuietly(input_);
  closeOutputs();
}

int RunningCommand::start(const std::vector<std::string>& arguments, Input input, Output output) {
  if (running() || arguments.empty()) return EINVAL;
  keepChildrenWaitable();
  // Ends that are never opened stay -1, so closeAll() is right after any partial failure.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* pair : {in, out, err}) {
      closeQuietly(pair[0]);
      closeQuietly(pair[1]);
    }
  };
  if ((input == Input::pipe && ::pipe2(in, O_CLOEXEC) != 0) ||
      (output == Output::capture && ::pipe2(out, O_CLOEXEC) != 0) || ::pipe2(err, O_CLOEXEC) != 0) {
    // Saved first, because the closes may overwrite errno.
    const int error = errno;
    closeAll();
    return error;
  }
  SpawnSettings settings;
  if (input == Input::pipe) {
    settings.useDescriptor(in[0], STDIN_FILENO);
  } else {
    settings.openNull(STDIN_FILENO, O_RDONLY);
  }
  if (output == Output::capture) {
    settings.useDescriptor(out[1], STDOUT_FILENO);
  } else {
    settings.openNull(STDOUT_FILENO, O_WRONLY);
  }
  settings.useDescriptor(err[1], STDERR_FILENO);
  pid_t pid = -1;
  const int error = settings.spawn(pid, arguments);
  // The command has its own copies now. If the write ends stayed open here, its output would never
  // reach end of file.
  closeQuietly(in[0]);
  closeQuietly(out[1]);
  closeQuietly(err[1]);
  if (error != 0) {
    closeAll();
    return error;
  }
  pid_ = pid;
  input_ = in[1];
  outputFd_ = out[0];
  errorFd_ = err[0];
  output_.clear();
  errors_.clear();
  return 0;
}

int RunningCommand::takeInput() {
  const int fd = input_;
  // Forgotten here, so that ended() and the destructor don't close a descriptor the caller now
  // owns. A second call returns -1.
  input_ = -1;
  return fd;
}

bool RunningCommand::readAvailable(int timeoutMs) {
  pollfd readable[2];
  int* fds[2];
  nfds_t count = 0;
  for (int* fd : {&outputFd_, &errorFd_}) {
    if (*fd < 0) continue;
    readable[count] = {*fd, POLLIN, 0};
    fds[count++] = fd;
  }
  if (count == 0) {
    // A command may close both streams and run on; sleeping keeps wait() from spinning.
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }
  if (::poll(readable, count, timeoutMs) <= 0) return false;
  bool changed = false;
  for (nfds_t i = 0; i < count; ++i) {
    // A hang-up sets revents too; the read then gives what is left and at last 0, which closes the
    // stream.
    if (readable[i].revents == 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(*fds[i], chunk, sizeof chunk);
    if (got > 0) {
      if (fds[i] == &outputFd_) {
        keepStart(output_, chunk, static_cast<std::size_t>(got));
      } else {
        keepEnd(errors_, chunk, static_cast<std::size_t>(got));
      }
      changed = true;
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      closeQuietly(*fds[i]);
      changed = true;
    }
  }
  return changed;
}

void RunningCommand::closeOutputs() {
  closeQuietly(outputFd_);
  closeQuietly(errorFd_);
}

// Draining stops after 1024 rounds of at most 4096 bytes a stream, so a descendant that keeps
// writing can't hold this up for ever.
CommandEnd RunningCommand::ended(CommandEnd::Kind kind, int code) {
  // What is still in the pipes once it has ended; a descendant that keeps
  // them open is not waited for.
  for (int round = 0; round < 1024 && readAvailable(0); ++round) {
  }
  closeOutputs();
  closeQuietly(input_);
  // Once reaped, the id may be given to another process and must not be signalled again.
  pid_ = -1;
  trimToEnd(errors_);
  CommandEnd end{kind, code, std::move(output_), std::move(errors_)};
  output_.clear();
  errors_.clear();
  return end;
}

CommandEnd RunningCommand::wait(Clock::time_point deadline) {
  if (!running()) return {CommandEnd::Kind::lost, ECHILD, {}, {}};
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      if (WIFEXITED(status)) return ended(CommandEnd::Kind::exited, WEXITSTATUS(status));
      return ended(CommandEnd::Kind::signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    // ECHILD, for instance, when the child was reaped elsewhere: its status is gone, but its group
    // is still killed.
    if (got < 0 && errno != EINTR) {
      const int error = errno;
      ::kill(-pid_, SIGKILL);
      return ended(CommandEnd::Kind::lost, error);
    }
    const Clock::time_point now = Clock::now();
    // Checked after waitpid, so a command that has already ended is reported as such even when the
    // deadline is past.
    if (now >= deadline) break;
    // Rounded up, so that a remainder of 0.4 ms waits 1 ms instead of polling with 0 in a tight
    // loop.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    readAvailable(static_cast<int>(std::min(left, reapInterval).count()));
  }
  CommandEnd end = kill();
  // Replaces the kind from kill(), usually `signalled`, also when the command ended by itself just
  // before the signal; code stays as kill() gave it.
  end.kind = CommandEnd::Kind::timedOut;
  return end;
}

CommandEnd RunningCommand::kill() {
  if (!running()) return {CommandEnd::Kind::lost, ECHILD, {}, {}};
  // The command leads a session and so a group of its own.
  ::kill(-pid_, SIGKILL);
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got != pid_) return ended(CommandEnd::Kind::lost, errno);
  // The command may have exited before the signal reached it; its real status is then kept.
  if (WIFEXITED(status)) return ended(CommandEnd::Kind::exited, WEXITSTATUS(status));
  return ended(CommandEnd::Kind::signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::optional<CommandEnd> runCommand(const std::vector<std::string>& arguments, std::chrono::milliseconds within,
                                     int& startError) {
  RunningCommand command;
  startError = command.start(arguments, RunningCommand::Input::none, RunningCommand::Output::capture);
  if (startError != 0) return std::nullopt;
  // The time counts from the successful start, not from the call.
  return command.wait(Clock::now() + within);
}

std::string lastMeaningfulLine(std::string_view text) {
  std::string line;
  std::size_t end = text.size();
  while (end > 0) {
    // Searches backwards from before `end`. In "a\nbad \r\n" the piece after the last newline is
    // empty, so the next round takes "bad \r", which becomes "bad".
    const std::size_t start = text.rfind('\n', end - 1);
    const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
    line.clear();
    for (const char c : text.substr(from, end - from))
      if (!isControl(static_cast<unsigned char>(c))) line.push_back(c);
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) return line.substr(first, line.find_last_not_of(' ') - first + 1);
    if (start == std::string_view::npos) break;
    end = start;
  }
  return {};
}

std::string describeCommandEnd(std::string_view name, const CommandEnd& end) {
  std::string text(name);
  switch (end.kind) {
    case CommandEnd::Kind::exited: text += " exited with status " + std::to_string(end.code); break;
    case CommandEnd::Kind::signalled: text += " ended by signal " + std::to_string(end.code); break;
    case CommandEnd::Kind::timedOut: text += " did not finish in time"; break;
    case CommandEnd::Kind::lost: text += std::string(" could not be waited for: ") + std::strerror(end.code); break;
  }
  // A command that wrote nothing meaningful gets no colon and no reason.
  if (const std::string reason = lastMeaningfulLine(end.errors); !reason.empty()) text += ": " + reason;
  return text;
}

std::string describeWait(std::chrono::milliseconds wait) {
  // Only whole seconds are given as seconds: 1000 gives "1 second", 1500 gives "1500
  // milliseconds".
  if (wait.count() % 1000 == 0) {
    const long long seconds = wait.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(wait.count()) + " milliseconds";
}

}  // namespace tavir::platform
