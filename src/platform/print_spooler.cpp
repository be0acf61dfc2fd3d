/*
 * Asks lpstat whether a default destination exists, and feeds a print job to lp through a pipe.
 * Both commands are launched by SpawnedCommand, which sets up their descriptors and signals, and
 * collected by reapBy, which kills what overruns its deadline. The open write end of the pipe
 * marks a job as running: start sets it, writeByte needs it, and finish closes it before waiting
 * for lp. SIGCHLD must leave children waitable for any of this to yield an exit status, so it is
 * checked before each launch.
 */
#include "platform/print_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace tavir::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view destinationLead = "system default destination:";
// lpstat -d prints one line; anything past this is not worth keeping.
constexpr std::size_t lpstatOutputLimit = 64 * 1024;
constexpr std::chrono::milliseconds reapInterval{10};

// A command run from PATH without a shell: default signal handling and an
// empty signal mask whatever the run has set up, and a session of its own,
// so that no terminal is its controlling terminal.
class SpawnedCommand {
 public:
  SpawnedCommand() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
    sigset_t all;
    sigfillset(&all);
    ::posix_spawnattr_setsigdefault(&attributes_, &all);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnedCommand() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnedCommand(const SpawnedCommand&) = delete;
  SpawnedCommand& operator=(const SpawnedCommand&) = delete;

  void openNull(int fd, int flags) { ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0); }
  // The copy dup2 makes has no close-on-exec flag, so it survives into the command while the pipe
  // ends opened with O_CLOEXEC do not.
  void useDescriptor(int from, int fd) { ::posix_spawn_file_actions_adddup2(&actions_, from, fd); }

  // The child's pid, or -1 with errno set. The program's own environment
  // unless another is given.
  pid_t spawn(char* const argv[], char* const* environment = environ) {
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions_, &attributes_, argv, environment);
    // posix_spawnp returns its error instead of setting errno.
    if (error != 0) {
      errno = error;
      return -1;
    }
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

struct Reaped {
  enum class Kind { ended, timedOut, lost } kind = Kind::ended;
  int status = 0;  // the wait status, for `ended`; errno, for `lost`
};

// Waits for `pid` until `end`; on time out kills its process group (the
// command leads one) and reaps it.
Reaped reapBy(pid_t pid, Clock::time_point end) {
  for (;;) {
    int status = 0;
    // Tried before the deadline test, so a command that has already ended keeps its status even
    // when `end` has passed.
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) return {Reaped::Kind::ended, status};
    if (got < 0 && errno != EINTR) return {Reaped::Kind::lost, errno};
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(reapInterval);
  }
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  // Blocking is acceptable after SIGKILL, and leaves no zombie. The status is dropped: a command
  // that ended just before the kill still counts as timed out.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {Reaped::Kind::timedOut, 0};
}

// With SIGCHLD ignored (a disposition a parent may hand down) the system
// reaps children itself and lp's status is lost: take the default back.
void keepChildrenWaitable() {
  struct sigaction current {};
  if (::sigaction(SIGCHLD, nullptr, &current) != 0) return;
  // sa_handler may share storage with sa_sigaction, so it is meaningful only without SA_SIGINFO. A
  // real handler without SA_NOCLDWAIT stays in place.
  const bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
  if (!ignored && !(current.sa_flags & SA_NOCLDWAIT)) return;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(SIGCHLD, &standard, nullptr);
}

// The program's environment with messages in the C locale: lpstat names the
// default destination in English only there.
std::vector<std::string> untranslatedEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    // LC_ALL outranks LANG and the other LC_ variables, so those may stay; an inherited LC_ALL
    // must go, or the list would hold two.
    if (text.starts_with("LC_ALL=") || text.starts_with("LANGUAGE=")) continue;
    entries.emplace_back(text);
  }
  entries.emplace_back("LC_ALL=C");
  return entries;
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

PrintSpooler::PrintSpooler(std::chrono::milliseconds byteDeadline, std::chrono::milliseconds finishWait)
    : byteDeadline_(byteDeadline), finishWait_(finishWait) {}

// May block for about finishWait_ and drops the reason for a failure; call finish first to learn
// it.
PrintSpooler::~PrintSpooler() { (void)finish(); }

bool PrintSpooler::hasDefaultDestination() const {
  keepChildrenWaitable();
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  SpawnedCommand command;
  command.openNull(STDIN_FILENO, O_RDONLY);
  command.useDescriptor(out[1], STDOUT_FILENO);
  command.openNull(STDERR_FILENO, O_WRONLY);
  char* const argv[] = {const_cast<char*>("lpstat"), const_cast<char*>("-d"), nullptr};
  std::vector<std::string> environment = untranslatedEnvironment();
  std::vector<char*> environmentPointers;
  // These pointers lead into the strings of `environment`, which must stay unchanged until the
  // spawn has returned.
  for (std::string& entry : environment) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);
  const pid_t pid = command.spawn(argv, environmentPointers.data());
  // While this process holds a write end, read cannot report the end of lpstat's output, and the
  // loop would run to the deadline.
  closeQuietly(out[1]);
  if (pid < 0) {
    closeQuietly(out[0]);
    return false;
  }

  const Clock::time_point end = Clock::now() + finishWait_;
  std::string answer;
  for (;;) {
    // Rounded up, so that a last 0.3 ms becomes a 1 ms wait and not an early end. The same
    // deadline covers the reaping below.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    pollfd readable{out[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[4096];
    const ssize_t got = ::read(out[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Reading goes on past the limit so that lpstat does not block on a full pipe. The size is
    // tested before the append: 65535 bytes can still grow by a 4096-byte chunk to 69631.
    if (answer.size() < lpstatOutputLimit) answer.append(chunk, static_cast<std::size_t>(got));
  }
  closeQuietly(out[0]);
  const Reaped reaped = reapBy(pid, end);
  if (reaped.kind != Reaped::Kind::ended || !WIFEXITED(reaped.status) || WEXITSTATUS(reaped.status) != 0) {
    return false;
  }

  for (std::size_t lineStart = 0; lineStart < answer.size();) {
    if (std::string_view(answer).substr(lineStart).starts_with(destinationLead)) return true;
    const std::size_t lineEnd = answer.find('\n', lineStart);
    if (lineEnd == std::string::npos) break;
    lineStart = lineEnd + 1;
  }
  return false;
}

std::optional<std::string> PrintSpooler::start() {
  if (started()) return std::nullopt;
  keepChildrenWaitable();
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return std::string("lp could not be started: ") + std::strerror(errno);
  SpawnedCommand command;
  command.useDescriptor(in[0], STDIN_FILENO);
  command.openNull(STDOUT_FILENO, O_WRONLY);
  command.openNull(STDERR_FILENO, O_WRONLY);
  char* const argv[] = {const_cast<char*>("lp"), const_cast<char*>("-s"), const_cast<char*>("-t"),
                        const_cast<char*>("Satellite Aiming Chart"), nullptr};
  const pid_t pid = command.spawn(argv);
  // Saved at once, since close may change errno.
  const int spawnError = errno;
  closeQuietly(in[0]);
  if (pid < 0) {
    closeQuietly(in[1]);
    return std::string("lp could not be started: ") + std::strerror(spawnError);
  }
  // Each byte is waited for against its own deadline, not blocked on.
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
  // Set only after a successful spawn, so a failed start leaves started() false and can be tried
  // again.
  pipeFd_ = in[1];
  lp_ = pid;
  return std::nullopt;
}

ByteWrite PrintSpooler::writeByte(std::uint8_t byte) {
  if (!started()) return {ByteWrite::Kind::failed, EBADF};
  return writeByteWithin(pipeFd_, byte, byteDeadline_);
}

std::optional<std::string> PrintSpooler::finish() {
  if (!started()) return std::nullopt;
  // lp reads to the end of its input, so the pipe must close before the wait. This also makes
  // started() false: a second finish, such as the destructor's, returns at once.
  closeQuietly(pipeFd_);
  const pid_t pid = lp_;
  lp_ = -1;
  const Reaped reaped = reapBy(pid, Clock::now() + finishWait_);
  switch (reaped.kind) {
    case Reaped::Kind::ended: return describeLpEnd(reaped.status);
    case Reaped::Kind::timedOut: return "lp did not finish within " + describeWait(finishWait_);
    case Reaped::Kind::lost: break;
  }
  return std::string("lp could not be waited for: ") + std::strerror(reaped.status);
}

std::string describeWait(std::chrono::milliseconds wait) {
  // Only whole seconds are shortened: 1000 gives "1 second", 1500 stays "1500 milliseconds".
  if (wait.count() % 1000 == 0) {
    const long long seconds = wait.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(wait.count()) + " milliseconds";
}

std::optional<std::string> describeLpEnd(int waitStatus) {
  // The raw wait status is not the exit code: on Linux exit code 1 arrives as 256, and the macros
  // take it apart.
  if (WIFEXITED(waitStatus)) {
    if (WEXITSTATUS(waitStatus) == 0) return std::nullopt;
    return "lp exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  }
  if (WIFSIGNALED(waitStatus)) return "lp ended by signal " + std::to_string(WTERMSIG(waitStatus));
  return "lp ended abnormally";
}

}  // namespace tavir::platform
