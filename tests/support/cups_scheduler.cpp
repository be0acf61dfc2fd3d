/*
 * Starts a private cupsd under a temporary folder, gives it one queue whose backend is a shell
 * script, and drives it with the CUPS command-line clients. The constructor leaves all of this to
 * start(), which stops at the first step that fails and keeps the reason in unavailable_, so a
 * test asks unavailable() before anything else. After that, commands go through client() to the
 * socket in folder_, and the waiting functions poll either the backend's files or lpstat. folder_,
 * cupsd_ and stalled_ tell the destructor what to undo, even when the start got only halfway.
 */
#include "support/cups_scheduler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/program_runner.h"

namespace tavir::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* cupsd = "/usr/sbin/cupsd";
constexpr const char* cupsPrograms = "/usr/lib/cups";

// Each job's bytes to printed/job-N, whole or not at all.
constexpr const char* sinkBackend =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'direct sink \"Unknown\" \"Test sink\"'; exit 0; fi\n"
    "out=\"$(dirname \"$0\")/../../printed\"\n"
    "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$out/.job-$1\" || exit 1\n"
    "mv \"$out/.job-$1\" \"$out/job-$1\"\n";

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// At most the last 600 bytes: of a log of 1000, the first 400 are dropped.
std::string tail(const std::string& text) { return text.size() > 600 ? text.substr(text.size() - 600) : text; }

}  // namespace

CupsScheduler::CupsScheduler() { start(); }

bool CupsScheduler::start() {
  if (::geteuid() != 0) {
    unavailable_ = "a scheduler of the test's own needs root";
    return false;
  }
  if (::access(cupsd, X_OK) != 0 || !fs::is_directory(cupsPrograms)) {
    unavailable_ = "CUPS is not installed (cups and cups-client)";
    return false;
  }
  // Short: the Listen socket's path must fit a socket address.
  std::string name = ::testing::TempDir() + "tavir-cups-XXXXXX";
  // mkdtemp writes the final name over the X's in place. folder_ is set only once that has worked,
  // so the destructor has nothing to remove when no folder was made.
  if (!::mkdtemp(name.data())) {
    unavailable_ = "no temporary folder";
    return false;
  }
  folder_ = name;
  const fs::path root(folder_);
  for (const char* sub : {"conf", "spool", "tmp", "cache", "state", "log", "home", "printed"})
    fs::create_directories(root / sub);
  // The scheduler runs only backends from its own ServerBin: the system's
  // programs, and the sink.
  std::error_code error;
  // With an error code, a failed copy becomes a reason to skip the test instead of an exception.
  fs::copy(cupsPrograms, root / "bin", fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error) {
    unavailable_ = "could not copy " + std::string(cupsPrograms) + ": " + error.message();
    return false;
  }
  // Written after the copy, which is what creates bin/backend. CUPS picks a backend by the scheme
  // of the device URI, so the file's name must match the sink:/ given to lpadmin below.
  write(root / "bin/backend/sink", sinkBackend);
  // 0700: the scheduler runs such a backend as root, who may write here.
  ::chmod((root / "bin/backend/sink").c_str(), 0700);
  // A line of each configuration file on a line of its own.
  // clang-format off
  write(root / "conf/cupsd.conf",
        "Listen " + folder_ + "/socket\n"
        "LogLevel info\n"
        "Browsing No\n"
        // An unfinished job is dropped soon, so that a test sees it go.
        "MultipleOperationTimeout 5\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
  write(root / "conf/cups-files.conf",
        "ServerRoot " + folder_ + "/conf\n"
        "RequestRoot " + folder_ + "/spool\n"
        "TempDir " + folder_ + "/tmp\n"
        "CacheDir " + folder_ + "/cache\n"
        "StateDir " + folder_ + "/state\n"
        "ServerBin " + folder_ + "/bin\n"
        "AccessLog " + folder_ + "/log/access_log\n"
        "ErrorLog " + folder_ + "/log/error_log\n"
        "PageLog " + folder_ + "/log/page_log\n"
        "FileDevice Yes\n");
  // clang-format on

  cupsd_ = ::fork();
  // In the child, -f keeps cupsd in the foreground, so the forked pid stays the scheduler's own
  // for waitpid and kill. If the exec fails, _exit leaves without running the test program's exit
  // handlers or writing its buffered output a second time, and the parent finds the child ended in
  // the loop below.
  if (cupsd_ == 0) {
    ::setsid();
    const int quiet = ::open("/dev/null", O_RDONLY);
    const int log = ::open((root / "log/cupsd_output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(quiet, 0);
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::execl(cupsd, "cupsd", "-f", "-c", (root / "conf/cupsd.conf").c_str(), "-s",
            (root / "conf/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (cupsd_ < 0) {
    unavailable_ = "could not start cupsd";
    return false;
  }
  const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    // Until the socket exists lpstat gives some other answer, which is no failure yet. The start
    // fails only when the child has ended or the 30 seconds are over.
    if (client("lpstat -r") == "scheduler is running\n") break;
    int status = 0;
    if (::waitpid(cupsd_, &status, WNOHANG) == cupsd_) {
      // waitpid has reaped the child, so its pid may be reused; -1 keeps the destructor from
      // signalling it.
      cupsd_ = -1;
      unavailable_ = "cupsd ended at start: " +
                     tail(readFile(folder_ + "/log/cupsd_output") + readFile(folder_ + "/log/error_log"));
      return false;
    }
    if (Clock::now() > end) {
      unavailable_ = "cupsd did not say it was running within 30 seconds";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  int status = -1;
  // After -p, -E enables the queue and lets it accept jobs. The && makes the status cover both
  // commands, and lpstat -d then confirms the default.
  const std::string added = client("lpadmin -p office -E -v sink:/ -m raw && lpadmin -d office", &status);
  if (status != 0 || client("lpstat -d") != "system default destination: office\n") {
    unavailable_ = "could not add the queue: " + tail(added);
    return false;
  }
  return true;
}

CupsScheduler::~CupsScheduler() {
  if (cupsd_ > 0) {
    // A stopped process acts on SIGTERM only once it continues; without this the loop below would
    // run its full 10 seconds and end in SIGKILL.
    if (stalled_) ::kill(cupsd_, SIGCONT);
    ::kill(cupsd_, SIGTERM);
    int status = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (::waitpid(cupsd_, &status, WNOHANG) == 0) {
      if (Clock::now() > end) {
        ::kill(cupsd_, SIGKILL);
        ::waitpid(cupsd_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Removed only after cupsd has gone, so that it can't write into the folder meanwhile.
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

std::string CupsScheduler::clientEnvironment() const {
  return "env -u LPDEST -u PRINTER -u LC_ALL CUPS_SERVER=" + folder_ + "/socket HOME=" + folder_ + "/home";
}

// The inner sh gives every command of a line with && or a pipe the same environment. The line
// itself may hold no single quote. As standard error is joined in, waitForEmptyQueue takes an
// lpstat error message for a queue that is not empty.
std::string CupsScheduler::client(const std::string& commandLine, int* status) const {
  return runShell(clientEnvironment() + " sh -c '" + commandLine + "' 2>&1", status);
}

std::map<int, std::string> CupsScheduler::printed() const {
  std::map<int, std::string> jobs;
  for (const auto& entry : fs::directory_iterator(folder_ + "/printed")) {
    const std::string name = entry.path().filename().string();
    // The backend writes to .job-N and renames the file when it is complete, so this prefix passes
    // over jobs still being written. "job-12" gives the key 12.
    if (name.starts_with("job-")) jobs[std::stoi(name.substr(4))] = readFile(entry.path().string());
  }
  return jobs;
}

// True as soon as at least `count` files are there. The deadline is checked after a look, so even
// a wait of zero looks once.
bool CupsScheduler::waitForPrinted(std::size_t count, std::chrono::milliseconds within) const {
  const Clock::time_point end = Clock::now() + within;
  while (printed().size() < count) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// An empty queue doesn't prove that a job was printed: a dropped or cancelled one leaves it too.
bool CupsScheduler::waitForEmptyQueue(std::chrono::milliseconds within) const {
  const Clock::time_point end = Clock::now() + within;
  while (!client("lpstat -o").empty()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

// Needs a scheduler that has started, as cupsd_ must be a real pid. stalled_ tells the destructor
// to continue it first.
void CupsScheduler::stall() {
  ::kill(cupsd_, SIGSTOP);
  stalled_ = true;
}

void CupsScheduler::resume() {
  ::kill(cupsd_, SIGCONT);
  stalled_ = false;
}

}  // namespace tavir::testing
