#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace tavir::testing {

// A CUPS scheduler of the test's own, isolated from the machine's: every
// folder it uses (configuration, requests, temporary files, cache, state,
// logs) and its Listen socket lie in a temporary folder, and clients reach
// it only through CUPS_SERVER. Its one queue, "office", is raw and the
// default destination; its backend writes each job's bytes to a file of
// its own. cupsd runs in the foreground in a session of its own, and is
// stopped (and continued first, if stopped) when the object goes, however
// the test ended.
class CupsScheduler {
 public:
  CupsScheduler();
  ~CupsScheduler();
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // Why the scheduler could not be started; the test is then skipped.
  const std::optional<std::string>& unavailable() const { return unavailable_; }

  // The environment a client of this scheduler needs, as `env` arguments:
  // CUPS_SERVER, a private HOME, and neither LPDEST nor PRINTER.
  std::string clientEnvironment() const;
  // Runs a CUPS command line (lpstat, cupsdisable, ...) against it; its
  // standard output and error.
  std::string client(const std::string& commandLine, int* status = nullptr) const;

  // The bytes of every job printed so far, by job number.
  std::map<int, std::string> printed() const;
  // Waits until `count` jobs have been printed.
  bool waitForPrinted(std::size_t count, std::chrono::milliseconds within) const;
  // Waits until `lpstat -o` lists no job.
  bool waitForEmptyQueue(std::chrono::milliseconds within) const;

  // Stops and continues the scheduler (SIGSTOP, SIGCONT), as a stalled one.
  void stall();
  void resume();

  const std::string& folder() const { return folder_; }

 private:
  bool start();

  std::string folder_;
  pid_t cupsd_ = -1;
  bool stalled_ = false;
  std::optional<std::string> unavailable_;
};

}  // namespace tavir::testing
