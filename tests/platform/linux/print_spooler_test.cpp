// The print spooler standing for the printer, with fake lpstat and lp
// commands in a folder that is the whole PATH.
#include "platform/linux/print_spooler.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux/default_destination.h"
#include "platform/linux/linux_printer.h"
#include "platform/linux/process_signals.h"
#include "support/emulated_target.h"
#include "support/program_runner.h"

namespace tavir::platform {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds shortWait{400};
const std::string jobTitle = "Satellite Aiming Chart";
const LinuxPrinter::SpoolerFallback spoolerFallback{jobTitle};

std::string readAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class PrintSpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::path(::testing::TempDir()) / ("spooler-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    ::setenv("PATH", folder_.c_str(), 1);
    // As in the run: a write to a pipe nobody reads fails instead of killing.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &savedPipe_);
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    ::sigaction(SIGPIPE, &savedPipe_, nullptr);
    std::filesystem::remove_all(folder_);
  }

  // A command of the folder: a shell script that may name the folder as $F.
  void command(const std::string& name, const std::string& body) {
    const auto path = folder_ / name;
    std::ofstream(path) << "#!/bin/sh\nPATH=/usr/bin:/bin\nF='" << folder_.string() << "'\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  void defaultDestination() { command("lpstat", "echo 'system default destination: office'"); }
  // lp that keeps its arguments, its input and how it was started.
  void recordingLp(const std::string& ending = "exit 0") {
    command("lp",
            "printf '%s|' \"$@\" > \"$F/args\"\n"
            "cat > \"$F/job\"\n"
            "out=$(readlink /proc/$$/fd/1) err=$(readlink /proc/$$/fd/2)\n"
            "echo \"$(awk '{print $6}' /proc/$$/stat) $$ $out $err\" > \"$F/start\"\n" +
                ending);
  }
  std::string file(const std::string& name) const { return readAll(folder_ / name); }

  std::filesystem::path folder_;

 private:
  std::string savedPath_;
  struct sigaction savedPipe_ {};
};

TEST_F(PrintSpoolerTest, TheDefaultDestinationComesFromLpstat) {
  const std::string none = "no default print destination";
  const struct {
    const char* lpstat;  // body of the script; empty: no lpstat at all
    std::optional<std::string> reason;
  } cases[] = {
      {"echo 'system default destination: office'", std::nullopt},
      {"echo 'scheduler is running'; echo 'system default destination: office'", std::nullopt},
      {"printf 'system default destination: office'", std::nullopt},  // no line end
      {"echo 'no system default destination'", none},
      {"echo ' system default destination: office'", none},
      {"exit 0", none},
      {"", none},
      // lpstat's own reason, when it gives one, as the last line it wrote.
      {"echo 'system default destination: office'; exit 1", "lpstat exited with status 1"},
      {"echo 'lpstat: first' >&2; printf 'lpstat: Unable to connect\\r\\n\\n \\n' >&2; exit 1",
       "lpstat exited with status 1: lpstat: Unable to connect"},
      {"kill -9 $$", "lpstat ended by signal 9"},
  };
  for (const auto& c : cases) {
    // A missing lpstat reads as one that exited with 127 there.
    if (!*c.lpstat && tavir::testing::underEmulator) continue;
    std::filesystem::remove(folder_ / "lpstat");
    if (*c.lpstat) command("lpstat", c.lpstat);
    EXPECT_EQ(whyNoDefaultDestination(shortWait), c.reason) << c.lpstat;
  }
  if (tavir::testing::underEmulator) GTEST_SKIP() << "the case without lpstat: " << tavir::testing::emulatedSpawnReason;
}

TEST_F(PrintSpoolerTest, LpstatAnswersUntranslated) {
  command("lpstat",
          "[ \"$LC_ALL\" = C ] && [ -z \"${LANGUAGE+set}\" ] && [ \"$KEPT\" = yes ] || exit 1\n"
          "echo 'system default destination: office'");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  ::setenv("LANGUAGE", "de", 1);
  ::setenv("KEPT", "yes", 1);
  EXPECT_EQ(whyNoDefaultDestination(shortWait), std::nullopt);
  ::unsetenv("LC_ALL");
  ::unsetenv("LANGUAGE");
  ::unsetenv("KEPT");
}

TEST_F(PrintSpoolerTest, ASilentLpstatIsGivenUpOnInTime) {
  command("lpstat", "sleep 30");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(whyNoDefaultDestination(shortWait), "lpstat did not answer within 400 milliseconds");
  EXPECT_LT(std::chrono::steady_clock::now() - start, shortWait + milliseconds(1500));
}

TEST_F(PrintSpoolerTest, EveryByteReachesLpUnchangedAndTheJobIsHandedOver) {
  recordingLp();
  PrintSpooler spooler(jobTitle, shortWait, milliseconds(5000));
  ASSERT_EQ(spooler.start(), std::nullopt);
  ASSERT_TRUE(spooler.started());
  std::string bytes;
  for (int code = 0; code < 256; ++code) bytes.push_back(static_cast<char>(code));
  bytes += "Az \r\n\x0c";
  for (const char byte : bytes)
    ASSERT_EQ(spooler.writeByte(static_cast<std::uint8_t>(byte)).kind, ByteWrite::Kind::written);
  EXPECT_EQ(spooler.finish(), std::nullopt);
  EXPECT_FALSE(spooler.started());
  EXPECT_EQ(file("job"), bytes);
  EXPECT_EQ(file("args"), "-s|-t|Satellite Aiming Chart|");
  // Its own session (so no controlling terminal), its output to nowhere,
  // its errors kept for the reason of a failure.
  std::istringstream start(file("start"));
  std::string session, pid, out, err;
  start >> session >> pid >> out >> err;
  EXPECT_EQ(session, pid);
  EXPECT_EQ(out, "/dev/null");
  EXPECT_TRUE(err.starts_with("pipe:")) << err;
}

TEST_F(PrintSpoolerTest, HowLpEndsDecidesTheJob) {
  const struct {
    const char* ending;
    std::optional<std::string> failure;
  } cases[] = {
      {"exit 0", std::nullopt},
      {"exit 1", "lp exited with status 1"},
      {"kill -15 $$", "lp ended by signal 15"},
      // lp's own reason: the last line it wrote that holds something.
      {"echo 'lp: The printer or class does not exist' >&2; exit 1",
       "lp exited with status 1: lp: The printer or class does not exist"},
      {"printf 'lp: first\\nlp: \\033[1mlast\\033[0m\\r\\n\\t\\n' >&2; exit 2",
       "lp exited with status 2: lp: [1mlast[0m"},
      // Too slow to tell: the job may yet reach the printer, and the line says so.
      {"sleep 30", "lp did not finish within 400 milliseconds; the job may still print (see lpstat -o)"},
  };
  for (const auto& c : cases) {
    recordingLp(c.ending);
    PrintSpooler spooler(jobTitle, shortWait, shortWait);
    ASSERT_EQ(spooler.start(), std::nullopt);
    ASSERT_EQ(spooler.writeByte('x').kind, ByteWrite::Kind::written);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(spooler.finish(), c.failure) << c.ending;
    EXPECT_LT(std::chrono::steady_clock::now() - start, shortWait + milliseconds(1500)) << c.ending;
    EXPECT_EQ(file("job"), "x");
  }
}

TEST_F(PrintSpoolerTest, LpIsWaitedForEvenWhenChildrenWereIgnored) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &ignore, &saved);
  recordingLp("exit 1");
  PrintSpooler spooler(jobTitle, shortWait, shortWait);
  ASSERT_EQ(spooler.start(), std::nullopt);
  EXPECT_EQ(spooler.finish(), "lp exited with status 1");
  ::sigaction(SIGCHLD, &saved, nullptr);
}

TEST_F(PrintSpoolerTest, AnLpThatCannotStartOrStopsReadingFails) {
  if (!tavir::testing::underEmulator) {
    PrintSpooler missing(jobTitle, shortWait, shortWait);
    EXPECT_EQ(missing.start(), "lp could not be started: No such file or directory");
    EXPECT_FALSE(missing.started());
  }

  command("lp", "exit 0");  // takes nothing
  PrintSpooler spooler(jobTitle, shortWait, shortWait);
  ASSERT_EQ(spooler.start(), std::nullopt);
  ByteWrite result;
  // The pipe takes bytes until lp has gone.
  for (int i = 0; i < 100000 && result.kind == ByteWrite::Kind::written; ++i) result = spooler.writeByte('x');
  EXPECT_EQ(result.kind, ByteWrite::Kind::failed);
  EXPECT_EQ(result.error, EPIPE);
  if (tavir::testing::underEmulator) GTEST_SKIP() << "the missing lp: " << tavir::testing::emulatedSpawnReason;
}

// The Linux printer with no device there: the spooler, or the reasons it is not.
TEST_F(PrintSpoolerTest, ThePrinterFallsBackToTheSpooler) {
  const std::string missing = (folder_ / "no_lp0").string();
  defaultDestination();
  recordingLp();
  {
    LinuxPrinter printer({missing}, spoolerFallback, shortWait);
    ASSERT_EQ(printer.open(), PrinterStatus::ok);
    EXPECT_EQ(printer.chosenPath(), std::nullopt);
    EXPECT_EQ(printer.writeByte('\x0c'), PrinterStatus::ok);
    printer.documentComplete();
    printer.close();
    EXPECT_EQ(printer.failure(), std::nullopt);
    EXPECT_EQ(file("job"), "\x0c");
  }
  {
    recordingLp("exit 1");
    LinuxPrinter printer({missing}, spoolerFallback, shortWait);
    ASSERT_EQ(printer.open(), PrinterStatus::ok);
    EXPECT_EQ(printer.writeByte('p'), PrinterStatus::ok);
    EXPECT_EQ(printer.failure(), std::nullopt);
    printer.documentComplete();
    printer.close();
    ASSERT_TRUE(printer.failure());
    EXPECT_EQ(printer.failure()->line(), "printer: lp exited with status 1");
  }
  {
    command("lpstat", "echo 'no system default destination'");
    LinuxPrinter printer({missing, missing + "_too"}, spoolerFallback, shortWait);
    EXPECT_EQ(printer.open(), PrinterStatus::unavailable);
    ASSERT_TRUE(printer.failure());
    EXPECT_EQ(printer.failure()->line(),
              "printer: no " + missing + ", no " + missing + "_too and no default print destination");
  }
  if (tavir::testing::underEmulator) GTEST_SKIP() << "the missing lp: " << tavir::testing::emulatedSpawnReason;
  {
    defaultDestination();
    std::filesystem::remove(folder_ / "lp");
    LinuxPrinter printer({missing}, spoolerFallback, shortWait);
    EXPECT_EQ(printer.open(), PrinterStatus::unavailable);
    ASSERT_TRUE(printer.failure());
    EXPECT_EQ(printer.failure()->line(), "printer: lp could not be started: No such file or directory");
  }
}

TEST_F(PrintSpoolerTest, AnLpThatStopsReadingIsNotReadyInTime) {
  defaultDestination();
  command("lp", "sleep 30");  // never reads: the pipe fills up
  LinuxPrinter printer({(folder_ / "no_lp0").string()}, spoolerFallback, shortWait);
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  PrinterStatus status = PrinterStatus::ok;
  int taken = 0;
  const auto start = std::chrono::steady_clock::now();
  while (status == PrinterStatus::ok && taken < 1 << 20) {
    status = printer.writeByte('x');
    if (status == PrinterStatus::ok) ++taken;
  }
  EXPECT_EQ(status, PrinterStatus::notReady);
  EXPECT_LT(std::chrono::steady_clock::now() - start, shortWait + milliseconds(2000));
  EXPECT_GT(taken, 0);  // the pipe's room
  ASSERT_TRUE(printer.failure());
  EXPECT_EQ(printer.failure()->line(), "printer: lp took no byte for 400 milliseconds");
  printer.close();
  // The first failure stays the one named.
  EXPECT_EQ(printer.failure()->line(), "printer: lp took no byte for 400 milliseconds");
}

// An lp that numbers its jobs: job1, job2, ...; "doneN" once it has read the
// whole of job N, so an lp killed while reading leaves no doneN.
constexpr const char* numberingLp =
    "n=1; while [ -e \"$F/job$n\" ]; do n=$((n + 1)); done\n"
    "echo $$ > \"$F/lp$n\"; : > \"$F/job$n\"; cat > \"$F/job$n\"; echo done > \"$F/done$n\"";

using std::filesystem::exists;

TEST_F(PrintSpoolerTest, EachDocumentIsAJobOfItsOwnAndACutOneIsNeverHandedOver) {
  defaultDestination();
  command("lp", numberingLp);
  LinuxPrinter printer({(folder_ / "no_lp0").string()}, spoolerFallback, shortWait);
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  for (const char byte : std::string("one\x0c")) ASSERT_EQ(printer.writeByte(byte), PrinterStatus::ok);
  printer.documentComplete();
  printer.endDocument();
  EXPECT_EQ(file("job1"), "one\x0c");
  EXPECT_TRUE(exists(folder_ / "done1"));
  for (const char byte : std::string("two")) ASSERT_EQ(printer.writeByte(byte), PrinterStatus::ok);
  printer.documentComplete();
  printer.close();  // complete, page eject or not: handed over
  EXPECT_EQ(file("job2"), "two");
  EXPECT_TRUE(exists(folder_ / "done2"));
  EXPECT_EQ(printer.failure(), std::nullopt);

  // Killed at once, the cut job's lp may not have its group yet.
  if (tavir::testing::underEmulator) GTEST_SKIP() << "the cut job: " << tavir::testing::emulatedSpawnReason;
  LinuxPrinter cut({(folder_ / "no_lp0").string()}, spoolerFallback, shortWait);
  ASSERT_EQ(cut.open(), PrinterStatus::ok);
  ASSERT_EQ(cut.writeByte('3'), PrinterStatus::ok);
  cut.close();  // never complete: lp is killed while still reading
  EXPECT_FALSE(exists(folder_ / "done3"));
  EXPECT_EQ(cut.failure(), std::nullopt);
}

TEST_F(PrintSpoolerTest, AJobFailureBetweenChartsIsKeptForTheEnd) {
  defaultDestination();
  command("lp",
          "cat > /dev/null; [ -e \"$F/failed\" ] && exit 0; : > \"$F/failed\"\n"
          "echo 'lp: Unable to add document to print job.' >&2; exit 1");
  LinuxPrinter printer({(folder_ / "no_lp0").string()}, spoolerFallback, shortWait);
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  ASSERT_EQ(printer.writeByte('1'), PrinterStatus::ok);
  printer.documentComplete();
  printer.endDocument();
  // The run goes on, and so does the printer.
  ASSERT_EQ(printer.writeByte('2'), PrinterStatus::ok);
  printer.documentComplete();
  printer.endDocument();
  printer.close();
  ASSERT_TRUE(printer.failure());
  EXPECT_EQ(printer.failure()->line(), "printer: lp exited with status 1: lp: Unable to add document to print job.");
}

TEST_F(PrintSpoolerTest, AnLpThatGaveUpGivesItsOwnReason) {
  defaultDestination();
  command("lp", "echo 'lp: Destination \"office\" is not accepting jobs.' >&2; exit 1");
  LinuxPrinter printer({(folder_ / "no_lp0").string()}, spoolerFallback, shortWait);
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  PrinterStatus status = PrinterStatus::ok;
  for (int i = 0; i < 1 << 20 && status == PrinterStatus::ok; ++i) status = printer.writeByte('x');
  EXPECT_EQ(status, PrinterStatus::unavailable);
  ASSERT_TRUE(printer.failure());
  EXPECT_EQ(printer.failure()->line(),
            "printer: lp exited with status 1: lp: Destination \"office\" is not accepting jobs.");
}

bool waitForFile(const std::filesystem::path& path, milliseconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  while (!exists(path) && std::chrono::steady_clock::now() < end) ::usleep(10000);
  return exists(path);
}

// A child with the spooler's job open and `bytes` sent, maybe complete, in
// which the ending-signal action runs once lp has said it started (`lpN`).
// The child then waits to be killed, so that only the action can have
// ended lp's input or lp.
class ChildWithJob {
 public:
  ChildWithJob(const std::filesystem::path& folder, const std::string& bytes, bool complete, int job) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    LinuxPrinter printer({(folder / "no_lp0").string()}, spoolerFallback, milliseconds(5000));
    if (printer.open() != PrinterStatus::ok) ::_exit(100);
    for (const char byte : bytes)
      if (printer.writeByte(byte) != PrinterStatus::ok) ::_exit(101);
    if (complete) printer.documentComplete();
    if (!waitForFile(folder / ("lp" + std::to_string(job)), milliseconds(20000))) ::_exit(102);
    processSignals().runEndingActions();
    for (;;) ::pause();
  }
  ~ChildWithJob() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ChildWithJob(const ChildWithJob&) = delete;
  ChildWithJob& operator=(const ChildWithJob&) = delete;

 private:
  pid_t pid_;
};

TEST_F(PrintSpoolerTest, TheEndingSignalActionHandsOverACompleteJobAndKillsACutOne) {
  defaultDestination();
  command("lp", numberingLp);
  {
    const ChildWithJob complete(folder_, "whole", true, 1);
    EXPECT_TRUE(waitForFile(folder_ / "done1", milliseconds(20000))) << "lp did not see the end of its input";
    EXPECT_EQ(file("job1"), "whole");
  }
  const ChildWithJob cut(folder_, "part", false, 2);
  // lp is gone, killed while reading, though the child still holds the pipe.
  ASSERT_TRUE(waitForFile(folder_ / "lp2", milliseconds(20000)));
  const std::string lp = file("lp2").substr(0, file("lp2").find('\n'));
  EXPECT_TRUE(tavir::testing::waitForProcessEnd(lp, milliseconds(20000))) << "lp " << lp << " still runs";
  EXPECT_FALSE(exists(folder_ / "done2"));
}

// The destination check in a child whose resources are cut down.
std::string destinationCheckWith(int resource, rlim_t limit, bool asNobody) {
  int report[2];
  if (::pipe(report) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    const rlimit cut{limit, limit};
    if (::setrlimit(resource, &cut) != 0) ::_exit(100);
    // Root is not held to a process limit.
    if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(101);
    const std::string reason = whyNoDefaultDestination(shortWait).value_or("found");
    (void)!::write(report[1], reason.data(), reason.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string reason;
  char chunk[256];
  for (ssize_t got; (got = ::read(report[0], chunk, sizeof chunk)) > 0;)
    reason.append(chunk, static_cast<std::size_t>(got));
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended with " + std::to_string(status);
  return reason;
}

TEST_F(PrintSpoolerTest, ResourcesThatRunOutAreNamed) {
  defaultDestination();
  ASSERT_EQ(destinationCheckWith(RLIMIT_NOFILE, 64, false), "found");
  for (const rlim_t files : {3, 4, 5, 6})
    EXPECT_EQ(destinationCheckWith(RLIMIT_NOFILE, files, false), "lpstat could not be started: Too many open files")
        << files << " descriptors";
  EXPECT_EQ(destinationCheckWith(RLIMIT_NPROC, 0, ::geteuid() == 0),
            "lpstat could not be started: Resource temporarily unavailable");
}

}  // namespace
}  // namespace tavir::platform
