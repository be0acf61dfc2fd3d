// Runs one corpus of redirected sessions through two builds of the program
// and compares, session by session, what each wrote to standard output and
// standard error, the bytes its printer got and its exit status. A share of
// the sessions print: to a character device (a pseudo-terminal bound onto
// /dev/lp0 of a private /dev) or, with no device, through the spooler (an lp
// of the corpus's own that keeps each whole job). Every run has a private
// /dev, so it needs root.
//
//   session_corpus [--sessions N] [--seed S] [--jobs J] [--keep DIR] REFERENCE CANDIDATE
//
// REFERENCE and CANDIDATE are commands, split at blanks (an emulator and the
// program, say). The sessions come from the seed alone, so a difference can
// be run again. DIR receives the input and both runs of each differing
// session. Exits 0 when no session differs.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Printer { none, device, spooler };

struct Session {
  std::string input;
  Printer printer;
};

struct Run {
  std::string output;
  std::string errors;
  std::string printed;  // the device's bytes, or the job with lp's arguments
  int status;
  friend bool operator==(const Run&, const Run&) = default;
};

// Replies of every kind the dialogue meets: good numbers at and past the ends
// of their ranges, numbers with many digits, exponents, and text that is no
// number at all; keys and line ends as a person or a script would send them.
class SessionWriter {
 public:
  explicit SessionWriter(std::uint64_t seed) : random_(seed) {}

  Session next() {
    std::string in;
    const Printer printer = pick({Printer::none, Printer::device, Printer::device, Printer::spooler});
    in += chance(0.05) ? pick<std::string>({"n\r\n", "x\r\n", "yes\r\n", "y"})
                       : pick<std::string>({"y\r\n", "Y\r\n", "\r\n"});
    const int charts = 1 + static_cast<int>(below(3));
    for (int chart = 0; chart < charts; ++chart) {
      in += name() + lineEnd();
      in += number(-30, 30) + lineEnd();
      if (chance(0.5)) {
        in += chance(0.05) ? pick<std::string>({"q d", "\r\nd", "x"}) : pick<std::string>({"d", "D"});
        in += number(-90, 90) + lineEnd() + number(-180, 360);
      } else {
        in += pick<std::string>({"m", "M"});
        in += number(-90, 90) + lineEnd() + number(0, 59) + lineEnd() + number(0, 59) + lineEnd();
        in += number(-180, 180) + lineEnd() + number(0, 59) + lineEnd() + number(0, 59);
      }
      // The output choice, a key: a line feed after the last reply's return
      // would be taken for it.
      in += chance(0.9) ? "\r" : "\r\n";
      // The printer for about a third of the charts.
      in += chance(0.35) ? pick<std::string>({"p", "P"}) : pick<std::string>({"s", "S", "x"});
      in += chart + 1 < charts ? pick<std::string>({"x", "\r", "a"}) : " ";
    }
    // Some sessions end early, as a script that stops sending would.
    if (chance(0.05)) in.resize(below(in.size() + 1));
    return {in, printer};
  }

 private:
  std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : random_() % bound; }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  template <class T>
  T pick(std::initializer_list<T> choices) {
    return *(choices.begin() + below(choices.size()));
  }

  std::string lineEnd() {
    const double roll = std::uniform_real_distribution<double>(0, 1)(random_);
    return roll < 0.7 ? "\r\n" : roll < 0.95 ? "\r" : "\n";
  }

  std::string name() {
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz-.'0123456789";
    std::string text;
    const std::uint64_t length = chance(0.05) ? 40 + below(60) : below(16);
    for (std::uint64_t i = 0; i < length; ++i) text += letters[below(letters.size())];
    return text;
  }

  // Mostly a number within [low, high] with up to nine decimals; sometimes
  // one a little past the range, one with many digits or an exponent, a
  // blank, or no number at all.
  std::string number(int low, int high) {
    const double roll = std::uniform_real_distribution<double>(0, 1)(random_);
    if (roll < 0.02) return pick<std::string>({"", " ", "abc", "-", ".", "1e", "--5", "+7", "1,5", "0x10"});
    if (roll < 0.04) return pick<std::string>({"1e3", "-2.5E-2", "1E40", "9e-41", "1e4932", "1e-4951", "60", "-1"});
    std::ostringstream text;
    const double value = std::uniform_real_distribution<double>(low, high)(random_);
    const int decimals = roll < 0.08 ? 18 + static_cast<int>(below(8)) : static_cast<int>(below(10));
    text.precision(decimals);
    text << std::fixed << value;
    return text.str();
  }

  std::mt19937_64 random_;
};

std::vector<std::string> words(const std::string& command) {
  std::vector<std::string> result;
  std::istringstream in(command);
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::close(fd) != 0) {
    std::perror(("session_corpus: " + path).c_str());
    std::exit(2);
  }
}

// Held while a command is written and while a run forks: a child forked by
// another worker must not hold the command open for writing, or its exec
// fails as busy (ETXTBSY) until that child has exec'd.
std::mutex forkLock;

void writeCommand(const std::string& path, const std::string& body) {
  const std::lock_guard lock(forkLock);
  writeFile(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A folder of one run: its input, outputs and PATH, which holds lpstat and
// lp; lp keeps the job and its arguments.
class RunFolder {
 public:
  RunFolder(const std::string& root, const Session& session) : path_(root) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_ + "/bin");
    writeFile(path_ + "/in", session.input);
    writeFile(path_ + "/stand", "");
    writeCommand(path_ + "/bin/lpstat", session.printer == Printer::spooler
                                            ? "echo 'system default destination: office'"
                                            : "echo 'no system default destination'");
    // A job is kept only once lp has read its input to the end: one killed
    // before that (a cut job) leaves nothing, however far it got.
    writeCommand(path_ + "/bin/lp", "/bin/cat >'" + path_ + "/job.part' && printf '%s|' \"$@\" >'" + path_ +
                                        "/args' && /bin/mv '" + path_ + "/job.part' '" + path_ + "/job'");
  }
  ~RunFolder() { std::filesystem::remove_all(path_); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The child of a run whose set-up failed ends with this status; the
// corpus then stops (every other run would fail the same way).
constexpr int setUpFailed = 125;

// Says the failed step and its errno on standard error. The child of a
// multithreaded parent may only make async-signal-safe calls, so the
// number is written out by hand; the check before the corpus names it.
[[noreturn]] void childFails(const char* step) {
  const int error = errno;
  std::array<char, 16> digits{};
  std::size_t at = digits.size();
  unsigned value = static_cast<unsigned>(error);
  do {
    digits[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && at > 0);
  const std::string text = std::string("session_corpus: run set-up failed at ") + step + " (errno " +
                           std::string(digits.data() + at, digits.size() - at) + ")\n";
  (void)!::write(2, text.data(), text.size());
  ::_exit(setUpFailed);
}

// In the child, before the exec: a session of its own (no controlling
// terminal), a private mount namespace whose /dev holds only null and, for a
// device run, lp0 bound to the pseudo-terminal.
void enterRunRoot(const char* slave, const char* stand, bool device) {
  if (::setsid() < 0) childFails("setsid");
  if (::unshare(CLONE_NEWNS) != 0) childFails("unshare");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) childFails("private mounts");
  if (device && ::mount(slave, stand, nullptr, MS_BIND, nullptr) != 0) childFails("binding the terminal");
  if (::mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0) childFails("/dev");
  if (::mknod("/dev/null", S_IFCHR | 0666, ::makedev(1, 3)) != 0) childFails("/dev/null");
  if (device) {
    const int node = ::open("/dev/lp0", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (node < 0) childFails("/dev/lp0");
    ::close(node);
    if (::mount(stand, "/dev/lp0", nullptr, MS_BIND, nullptr) != 0) childFails("binding /dev/lp0");
  }
}

void redirect(const char* path, int flags, int target) {
  const int fd = ::open(path, flags | O_CLOEXEC, 0600);
  if (fd < 0 || ::dup2(fd, target) < 0) childFails(path);
}

// Written to the terminal after the run: the terminal hands bytes on to the
// master a moment after they were written, so the printer's bytes are all
// read once this has come after them.
const std::string endOfRun = "\x02session-corpus-end\x03";

void readUntilEndOfRun(int master, int slave, std::string& printed) {
  if (::write(slave, endOfRun.data(), endOfRun.size()) != static_cast<ssize_t>(endOfRun.size())) {
    std::perror("session_corpus: end of run");
    std::exit(2);
  }
  const std::size_t before = printed.size();
  while (printed.size() < before + endOfRun.size() ||
         printed.compare(printed.size() - endOfRun.size(), endOfRun.size(), endOfRun) != 0) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0) {
      std::fprintf(stderr, "session_corpus: the terminal did not hand on the end of the run\n");
      std::exit(2);
    }
    std::array<char, 4096> buffer{};
    const ssize_t got = ::read(master, buffer.data(), buffer.size());
    if (got > 0) printed.append(buffer.data(), static_cast<std::size_t>(got));
  }
  printed.resize(printed.size() - endOfRun.size());
}

// Reads the pseudo-terminal's master until the child has ended; kills a run
// that outlasts its time.
int waitDraining(pid_t child, int master, int slave, std::string& printed) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  for (;;) {
    if (master >= 0) {
      pollfd ready{master, POLLIN, 0};
      while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
        std::array<char, 4096> buffer{};
        const ssize_t got = ::read(master, buffer.data(), buffer.size());
        if (got <= 0) break;
        printed.append(buffer.data(), static_cast<std::size_t>(got));
      }
    }
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return 124;
    }
    if (master >= 0) {
      pollfd ready{master, POLLIN, 0};
      ::poll(&ready, 1, 5);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (master >= 0) readUntilEndOfRun(master, slave, printed);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Run runSession(const std::vector<std::string>& command, const Session& session, const std::string& folder) {
  const RunFolder files(folder, session);
  const bool device = session.printer == Printer::device;
  int master = -1;
  int slaveHeld = -1;
  std::string slave;
  if (device) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      std::perror("session_corpus: pseudo-terminal");
      std::exit(2);
    }
    slave = ::ptsname(master);
    // Held open here, so that the master never reads as hung up between the
    // program's opening and closing of its end, and for the end of the run.
    slaveHeld = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveHeld < 0) {
      std::perror("session_corpus: the terminal's other end");
      std::exit(2);
    }
  }
  // Everything the child uses is made before the fork: it only makes system
  // calls until the exec.
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const std::string path = "PATH=" + files.file("bin");
  std::array<char*, 2> environment{const_cast<char*>(path.c_str()), nullptr};
  const std::string in = files.file("in");
  const std::string out = files.file("out");
  const std::string err = files.file("err");
  const std::string stand = files.file("stand");

  pid_t child = -1;
  {
    const std::lock_guard lock(forkLock);
    child = ::fork();
  }
  if (child < 0) {
    std::perror("session_corpus: fork");
    std::exit(2);
  }
  if (child == 0) {
    enterRunRoot(slave.c_str(), stand.c_str(), device);
    redirect(in.c_str(), O_RDONLY, 0);
    redirect(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 1);
    redirect(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 2);
    ::execve(argv[0], argv.data(), environment.data());
    childFails("exec");
  }
  Run run;
  run.status = waitDraining(child, master, slaveHeld, run.printed);
  if (master >= 0) ::close(master);
  if (slaveHeld >= 0) ::close(slaveHeld);
  run.output = readFile(out);
  run.errors = readFile(err);
  if (std::filesystem::exists(files.file("job")))
    run.printed = "lp " + readFile(files.file("args")) + "\n" + readFile(files.file("job"));
  return run;
}

void keep(const std::string& dir, std::size_t index, const Session& session, const Run& reference,
          const Run& candidate) {
  const std::string base = dir + "/" + std::to_string(index);
  std::filesystem::create_directories(base);
  writeFile(base + "/input", session.input);
  for (const auto& [name, run] : {std::pair{"reference", &reference}, std::pair{"candidate", &candidate}}) {
    writeFile(base + "/" + name + ".out", run->output);
    writeFile(base + "/" + name + ".err", run->errors);
    writeFile(base + "/" + name + ".printed", run->printed);
    writeFile(base + "/" + name + ".status", std::to_string(run->status) + "\n");
  }
}

// The runs' set-up (a private mount namespace and /dev) tried once, before
// the corpus, while this process has one thread: its cause is said once,
// not by each of thousands of runs. A private mount namespace needs / to be
// a mount point, which a chroot's root is not.
bool runRootWorks() {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const char* step = nullptr;
    if (::setsid() < 0) step = "a session of its own";
    else if (::unshare(CLONE_NEWNS) != 0) step = "a mount namespace of its own";
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      step = errno == EINVAL ? "making its mounts private: / is not a mount point (a chroot?)"
                             : "making its mounts private";
    else if (::mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0) step = "a /dev of its own";
    if (step != nullptr) {
      const std::string text = std::string(step) + ": " + std::strerror(errno);
      (void)!::write(pipe[1], text.data(), text.size());
      ::_exit(setUpFailed);
    }
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string cause;
  std::array<char, 256> buffer{};
  for (ssize_t got; (got = ::read(pipe[0], buffer.data(), buffer.size())) > 0;)
    cause.append(buffer.data(), static_cast<std::size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "session_corpus: a run's private /dev cannot be set up here: %s\n",
                 cause.empty() ? "the check did not run" : cause.c_str());
    return false;
  }
  return true;
}

// An absolute first word, since the runs' PATH is the corpus's own folder.
std::vector<std::string> resolved(const std::string& command) {
  std::vector<std::string> result = words(command);
  if (result.empty()) return result;
  if (result[0].find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
      if (::access((folder + "/" + result[0]).c_str(), X_OK) == 0) {
        result[0] = folder + "/" + result[0];
        break;
      }
    }
  }
  result[0] = std::filesystem::absolute(result[0]).string();
  return result;
}

int usage() {
  std::fprintf(stderr, "usage: session_corpus [--sessions N] [--seed S] [--jobs J] [--keep DIR] REFERENCE CANDIDATE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t sessions = 2000;
  std::uint64_t seed = 1;
  unsigned jobs = 2;
  std::string keepDir;
  std::vector<std::string> commands;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool valued = word == "--sessions" || word == "--seed" || word == "--jobs" || word == "--keep";
    if (valued && i + 1 >= argc) return usage();
    if (word == "--sessions") {
      sessions = std::strtoull(argv[++i], nullptr, 10);
    } else if (word == "--seed") {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (word == "--jobs") {
      jobs = static_cast<unsigned>(std::max(1ul, std::strtoul(argv[++i], nullptr, 10)));
    } else if (word == "--keep") {
      keepDir = argv[++i];
    } else {
      commands.push_back(word);
    }
  }
  if (commands.size() != 2 || sessions == 0) return usage();
  if (::geteuid() != 0) {
    std::fprintf(stderr, "session_corpus: needs root, for the runs' private /dev\n");
    return 2;
  }
  if (!runRootWorks()) return 2;
  const std::vector<std::string> reference = resolved(commands[0]);
  const std::vector<std::string> candidate = resolved(commands[1]);

  SessionWriter writer(seed);
  std::vector<Session> corpus;
  for (std::size_t i = 0; i < sessions; ++i) corpus.push_back(writer.next());

  const auto start = std::chrono::steady_clock::now();
  const std::string scratch =
      (std::filesystem::temp_directory_path() / ("session-corpus-" + std::to_string(::getpid()))).string();
  std::atomic<std::size_t> nextIndex{0};
  std::atomic<bool> stopped{false};
  std::mutex report;
  std::size_t differing = 0;
  std::array<std::size_t, 3> byPrinter{};
  std::array<std::size_t, 3> printedBy{};
  std::vector<std::thread> workers;
  for (unsigned job = 0; job < jobs; ++job) {
    workers.emplace_back([&, job] {
      const std::string folder = scratch + "-" + std::to_string(job);
      for (std::size_t i; !stopped && (i = nextIndex++) < corpus.size();) {
        const Run ours = runSession(reference, corpus[i], folder + "-reference");
        const Run theirs = runSession(candidate, corpus[i], folder + "-candidate");
        // The run's child said why; the others would say it again.
        if (ours.status == setUpFailed || theirs.status == setUpFailed) {
          stopped = true;
          break;
        }
        const std::lock_guard lock(report);
        ++byPrinter[static_cast<std::size_t>(corpus[i].printer)];
        if (!ours.printed.empty()) ++printedBy[static_cast<std::size_t>(corpus[i].printer)];
        if (ours == theirs) continue;
        if (++differing <= 10) {
          std::fprintf(stderr, "session %zu differs:%s%s%s%s\n", i, ours.output == theirs.output ? "" : " output",
                       ours.errors == theirs.errors ? "" : " errors", ours.printed == theirs.printed ? "" : " printer",
                       ours.status == theirs.status ? "" : " status");
        }
        if (!keepDir.empty()) keep(keepDir, i, corpus[i], ours, theirs);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  if (stopped) {
    std::fprintf(stderr, "session_corpus: stopped: a run's set-up failed\n");
    return 2;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf(
      "session_corpus: %zu sessions (seed %llu): %zu with a device (%zu printed), %zu with the spooler (%zu "
      "printed), %zu without; %zu differ, %.1f s\n",
      corpus.size(), static_cast<unsigned long long>(seed), byPrinter[1], printedBy[1], byPrinter[2], printedBy[2],
      byPrinter[0], differing, seconds);
  // A corpus whose printer never got a byte compared nothing of it.
  if (printedBy[1] == 0 || printedBy[2] == 0) {
    std::fprintf(stderr, "session_corpus: no session printed through the %s\n",
                 printedBy[1] == 0 ? "device" : "spooler");
    return 1;
  }
  return differing == 0 ? 0 : 1;
}
