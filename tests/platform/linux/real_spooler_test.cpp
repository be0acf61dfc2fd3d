// The built program printing through a real CUPS scheduler that the test
// starts itself (support/cups_scheduler.h). The program's standard input is
// a pipe the test feeds, so it can hold the run at the closing question.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/printer_paths.h"
#include "support/chart_transcripts.h"
#include "support/cups_scheduler.h"
#include "support/golden_session.h"
#include "support/program_runner.h"

namespace tavir::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string toOutputChoice = "y\r" + dallasEntryKeys();
const std::string& closingQuestion = testing::closingQuestion();
const std::string fullJob = dallasPrintedChart() + "\x0c\r\n";

bool printerDeviceHere() {
  return std::any_of(platform::printerDevicePaths.begin(), platform::printerDevicePaths.end(),
                     [](std::string_view path) {
                       struct stat node {};
                       return ::stat(std::string(path).c_str(), &node) == 0;
                     });
}

int runs = 0;

// One run of the built program against the scheduler, in a session of its
// own with no terminal: standard input a pipe, standard output and error
// files. `commands`, when given, comes first on PATH.
class SpooledRun {
 public:
  SpooledRun(const CupsScheduler& cups, const std::string& commands = "")
      : out_(testFile("." + std::to_string(++runs) + ".out")), err_(testFile("." + std::to_string(runs) + ".err")) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text(*entry);
      bool dropped = false;
      for (const char* name : {"LPDEST=", "PRINTER=", "LC_ALL=", "CUPS_SERVER=", "HOME=", "PATH="})
        dropped = dropped || text.starts_with(name);
      if (!dropped) environment.push_back(text);
    }
    environment.push_back("CUPS_SERVER=" + cups.folder() + "/socket");
    environment.push_back("HOME=" + cups.folder() + "/home");
    environment.push_back("PATH=" + (commands.empty() ? "" : commands + ":") + "/usr/bin:/bin");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::dup2(in[0], 0);
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> envp;
      for (std::string& entry : environment) envp.push_back(entry.data());
      envp.push_back(nullptr);
      char* const argv[] = {const_cast<char*>(TAVIR_BINARY), nullptr};
      ::execve(TAVIR_BINARY, argv, envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    input_ = in[1];
  }
  ~SpooledRun() {
    std::filesystem::remove(out_);
    std::filesystem::remove(err_);
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  SpooledRun(const SpooledRun&) = delete;
  SpooledRun& operator=(const SpooledRun&) = delete;

  pid_t pid() const { return pid_; }
  void send(const std::string& keys) {
    ASSERT_EQ(::write(input_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  std::string output() const { return readFile(out_); }
  std::string errors() const { return readFile(err_); }

  bool waitForOutputEnding(const std::string& text, std::chrono::milliseconds within) const {
    const Clock::time_point end = Clock::now() + within;
    while (!output().ends_with(text)) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  // The wait status, or -1 if the run did not end in time.
  int wait(std::chrono::milliseconds within) {
    const Clock::time_point end = Clock::now() + within;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > end) return -1;
      std::this_thread::sleep_for(20ms);
    }
    reaped_ = true;
    return status;
  }
  // The process state letter of /proc/PID/stat ('T' when stopped).
  char state() const { return tavir::testing::processState(std::to_string(pid_)); }

 private:
  std::string out_;
  std::string err_;
  int input_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

class RealSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (printerDeviceHere()) GTEST_SKIP() << "this machine has a printer device, which the program would use";
    cups_ = std::make_unique<CupsScheduler>();
    if (cups_->unavailable()) GTEST_SKIP() << *cups_->unavailable();
  }
  // What the queue still lists, for the test's log.
  void showQueue(const std::string& when) const {
    std::cout << "lpstat -o " << when << ":\n"
              << cups_->client("lpstat -o") << "lpstat -W completed -o:\n"
              << cups_->client("lpstat -W completed -o");
  }

  std::unique_ptr<CupsScheduler> cups_;
};

int exitStatus(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }
int endingSignal(int waitStatus) { return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0; }

TEST_F(RealSpooler, EachPrintedChartIsOneJobOfTheTranscriptsBytes) {
  SpooledRun run(*cups_);
  // Two charts: the second after "another".
  run.send(toOutputChoice + "px" + dallasEntryKeys() + "p ");
  const int status = run.wait(60s);
  EXPECT_EQ(exitStatus(status), 0) << run.output();
  EXPECT_EQ(run.errors(), "");
  ASSERT_TRUE(cups_->waitForPrinted(2, 30s));
  const auto jobs = cups_->printed();
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& [number, bytes] : jobs) EXPECT_EQ(bytes, fullJob) << "job " << number;
  showQueue("after two charts");
}

TEST_F(RealSpooler, ADisabledQueueHoldsTheJobUntilItIsEnabled) {
  cups_->client("cupsdisable office");
  SpooledRun run(*cups_);
  run.send(toOutputChoice + "p ");
  EXPECT_EQ(exitStatus(run.wait(60s)), 0);
  EXPECT_EQ(run.errors(), "");
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(cups_->printed().empty());
  EXPECT_NE(cups_->client("lpstat -o"), "");
  showQueue("with the queue disabled");
  cups_->client("cupsenable office");
  ASSERT_TRUE(cups_->waitForPrinted(1, 30s));
  EXPECT_EQ(cups_->printed().begin()->second, fullJob);
}

TEST_F(RealSpooler, ARejectingQueueEndsTheRunWithLpsOwnReason) {
  cups_->client("cupsreject office");
  SpooledRun run(*cups_);
  run.send(toOutputChoice + "p ");
  const int status = run.wait(60s);
  EXPECT_EQ(exitStatus(status), 255);
  // Whether lp gave up before or after the chart was in its pipe, the reason is lp's.
  EXPECT_EQ(run.errors(),
            "tavir: printer: lp exited with status 1: lp: Destination \"office\" is not accepting jobs.\n");
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(cups_->printed().empty());
  EXPECT_EQ(cups_->client("lpstat -o"), "");
}

TEST_F(RealSpooler, AChartCutOffByASignalPrintsNothing) {
  // lp stops the run as soon as it starts, somewhere in the chart; what the
  // run had sent by then is in "sent".
  const std::string commands = testFile(".commands");
  std::filesystem::remove_all(commands);
  std::filesystem::create_directories(commands);
  {
    std::ofstream lp(commands + "/lp");
    lp << "#!/bin/sh\nkill -STOP $PPID\nF=$(dirname \"$0\")\necho $$ > \"$F/lp-$PPID\"\n"
          "tee \"$F/sent-$PPID\" | /usr/bin/lp \"$@\"\n";
  }
  std::filesystem::permissions(commands + "/lp", std::filesystem::perms::owner_all);

  int cut = 0;
  for (const int signal : {SIGTERM, SIGHUP, SIGUSR1}) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      SpooledRun run(*cups_, commands);
      run.send(toOutputChoice + "p");
      const Clock::time_point end = Clock::now() + 30s;
      while (run.state() != 'T' && Clock::now() < end) std::this_thread::sleep_for(5ms);
      ASSERT_EQ(run.state(), 'T') << "lp did not stop the run";
      // tee has taken everything the run wrote once the pipe is empty and
      // its file stops growing.
      const std::string sent = commands + "/sent-" + std::to_string(run.pid());
      const std::string lpFile = commands + "/lp-" + std::to_string(run.pid());
      while (readFile(lpFile).empty() && Clock::now() < end) std::this_thread::sleep_for(5ms);
      const std::string lpInput = "/proc/" + std::to_string(std::stoi(readFile(lpFile))) + "/fd/0";
      const int pipe = ::open(lpInput.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(pipe, 0) << lpInput;
      std::size_t size = 0;
      for (int still = 0; still < 10 && Clock::now() < end;) {
        std::this_thread::sleep_for(20ms);
        int unread = 0;
        ::ioctl(pipe, FIONREAD, &unread);
        const std::size_t now = readFile(sent).size();
        still = now == size && unread == 0 ? still + 1 : 0;
        size = now;
      }
      ::close(pipe);
      if (size == 0 || size >= dallasPrintedChart().size()) {
        // Stopped before its first byte, or once the chart was whole: not a
        // cut chart. Its lp goes unprinted, and again.
        ::kill(-std::stoi(readFile(lpFile)), SIGKILL);
        continue;
      }
      ::kill(run.pid(), signal);
      ::kill(run.pid(), SIGCONT);
      const int status = run.wait(30s);
      EXPECT_EQ(endingSignal(status), signal);
      EXPECT_GT(size, 0u);
      EXPECT_EQ(run.output().find(closingQuestion), std::string::npos);
      ++cut;
      break;
    }
  }
  ASSERT_EQ(cut, 3) << "no run was caught in the middle of its chart";
  showQueue("right after the cut charts");
  // The scheduler drops each unfinished job; none ever prints.
  EXPECT_TRUE(cups_->waitForEmptyQueue(60s));
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(cups_->printed().empty());
  showQueue("once the scheduler has dropped them");
}

TEST_F(RealSpooler, ACompleteChartPrintsOnceWhenASignalEndsTheRunAtTheClosingQuestion) {
  int expected = 0;
  for (const int signal : {SIGHUP, SIGTERM}) {
    SpooledRun run(*cups_);
    run.send(toOutputChoice + "p");
    ASSERT_TRUE(run.waitForOutputEnding(closingQuestion, 30s)) << run.output();
    ::kill(run.pid(), signal);
    EXPECT_EQ(endingSignal(run.wait(30s)), signal);
    EXPECT_EQ(run.errors(), "");
    // lp hands the chart over after the program has gone: the spooler ends
    // the page, there was no page eject.
    ++expected;
    ASSERT_TRUE(cups_->waitForPrinted(expected, 30s)) << "signal " << signal << "\n"
                                                      << cups_->client("lpstat -o; lpstat -W completed -o");
  }
  EXPECT_TRUE(cups_->waitForEmptyQueue(30s));
  std::this_thread::sleep_for(1s);
  const auto jobs = cups_->printed();
  EXPECT_EQ(jobs.size(), 2u);
  for (const auto& [number, bytes] : jobs) EXPECT_EQ(bytes, dallasPrintedChart()) << "job " << number;
  showQueue("after the two runs");
}

TEST_F(RealSpooler, AStalledSchedulerIsReportedAsAJobThatMayStillPrint) {
  SpooledRun run(*cups_);
  run.send(toOutputChoice + "p");
  ASSERT_TRUE(run.waitForOutputEnding(closingQuestion, 30s)) << run.output();
  cups_->stall();
  run.send(" ");
  // lp is waited for 20 seconds.
  const int status = run.wait(60s);
  EXPECT_EQ(exitStatus(status), 255);
  EXPECT_EQ(run.errors(),
            "tavir: printer: lp did not finish within 20 seconds; the job may still print (see lpstat -o)\n");
  EXPECT_TRUE(cups_->printed().empty());
  cups_->resume();
  showQueue("once the scheduler is continued");
  // Told that it may still print, the user finds it printed once, or listed.
  cups_->waitForPrinted(1, 10s);
  const auto jobs = cups_->printed();
  EXPECT_LE(jobs.size(), 1u);
  for (const auto& [number, bytes] : jobs) EXPECT_EQ(bytes, fullJob) << "job " << number;
  std::cout << "printed after the stall: " << jobs.size() << " job(s)\n";
  showQueue("at the end");
}

}  // namespace
}  // namespace tavir::testing
