// The print spooler standing for the printer, with fake lpstat and lp
// commands in a folder that is the whole PATH.
#include "platform/print_spooler.h"

#include <signal.h>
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

#include "platform/linux_printer.h"

namespace tavir::platform {
namespace {

using std::chrono::milliseconds;

// The expected messages below spell this out as "400 milliseconds", so a new value means changing
// those texts too.
constexpr milliseconds shortWait{400};

// A file that cannot be opened reads as an empty string, so a script that never ran shows up as a
// mismatch in the comparison.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Gives each test an empty command folder and makes it the PATH of the whole process, with SIGPIPE
// ignored. Both settings are process-wide, so TearDown puts them back for the tests that follow.
class PrintSpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folder; removing it first clears what an earlier process with the same id may have
    // left.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("spooler-" + std::to_string(::getpid()) + "-" +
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
    // The script sets its own PATH because the inherited one holds just the fake commands, and
    // cat, awk or sleep would not be found. The stream is a temporary, so the file is closed by
    // the end of this statement; Linux refuses to run a file still open for writing.
    std::ofstream(path) << "#!/bin/sh\nPATH=/usr/bin:/bin\nF='" << folder_.string() << "'\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  void defaultDestination() { command("lpstat", "echo 'system default destination: office'"); }
  // lp that keeps its arguments, its input and how it was started.
  void recordingLp(const std::string& ending = "exit 0") {
    // Each argument is followed by a bar, which shows where one ends and the next begins. cat
    // returns at the end of input, so the ending runs only after the spooler has closed its side.
    // $$ stays the script's own id inside $(...), so readlink sees the script's output and not
    // that of the substitution. Field 6 of the stat line is the session id.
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
  // The answer has to start its line: a leading space or a "no" before it counts as no default. A
  // failing exit status outweighs a good answer. In the case with two error lines, the blank lines
  // and the carriage return are dropped, which leaves "lpstat: Unable to connect".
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
    // Removes the script of the previous case, so that the empty body really runs without an
    // lpstat.
    std::filesystem::remove(folder_ / "lpstat");
    if (*c.lpstat) command("lpstat", c.lpstat);
    PrintSpooler spooler(shortWait, shortWait);
    EXPECT_EQ(spooler.whyNoDefaultDestination(), c.reason) << c.lpstat;
  }
}

TEST_F(PrintSpoolerTest, LpstatAnswersUntranslated) {
  // The script fails unless LC_ALL is C, LANGUAGE is not set at all (${LANGUAGE+set} is non-empty
  // even for an empty value) and an unrelated variable has come through.
  command("lpstat",
          "[ \"$LC_ALL\" = C ] && [ -z \"${LANGUAGE+set}\" ] && [ \"$KEPT\" = yes ] || exit 1\n"
          "echo 'system default destination: office'");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  ::setenv("LANGUAGE", "de", 1);
  ::setenv("KEPT", "yes", 1);
  PrintSpooler spooler(shortWait, shortWait);
  EXPECT_EQ(spooler.whyNoDefaultDestination(), std::nullopt);
  ::unsetenv("LC_ALL");
  ::unsetenv("LANGUAGE");
  ::unsetenv("KEPT");
}

TEST_F(PrintSpoolerTest, ASilentLpstatIsGivenUpOnInTime) {
  command("lpstat", "sleep 30");
  PrintSpooler spooler(shortWait, shortWait);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(spooler.whyNoDefaultDestination(), "lpstat did not answer within 400 milliseconds");
  // The extra 1500 milliseconds allow for a slow machine and are still far below the 30 seconds
  // the script sleeps.
  EXPECT_LT(std::chrono::steady_clock::now() - start, shortWait + milliseconds(1500));
}

TEST_F(PrintSpoolerTest, EveryByteReachesLpUnchangedAndTheJobIsHandedOver) {
  recordingLp();
  PrintSpooler spooler(shortWait, milliseconds(5000));
  ASSERT_EQ(spooler.start(), std::nullopt);
  ASSERT_TRUE(spooler.started());
  std::string bytes;
  // All 256 byte values, then a few printable and control characters: 262 bytes in which any
  // translation or early stop would show.
  for (int code = 0; code < 256; ++code) bytes.push_back(static_cast<char>(code));
  bytes += "Az \r\n\x0c";
  for (const char byte : bytes) ASSERT_EQ(spooler.writeByte(static_cast<std::uint8_t>(byte)).kind, ByteWrite::Kind::written);
  // The recorded files are read only after this, since finish waits for lp to exit and they are
  // complete by then.
  EXPECT_EQ(spooler.finish(), std::nullopt);
  EXPECT_FALSE(spooler.started());
  EXPECT_EQ(file("job"), bytes);
  EXPECT_EQ(file("args"), "-s|-t|Satellite Aiming Chart|");
  // Its own session (so no controlling terminal), its output to nowhere,
  // its errors kept for the reason of a failure.
  std::istringstream start(file("start"));
  std::string session, pid, out, err;
  start >> session >> pid >> out >> err;
  // A process whose session id equals its own id leads that session.
  EXPECT_EQ(session, pid);
  EXPECT_EQ(out, "/dev/null");
  EXPECT_TRUE(err.starts_with("pipe:")) << err;
}

TEST_F(PrintSpoolerTest, HowLpEndsDecidesTheJob) {
  // The last line with visible text is the reason. In the "exit 2" case the escape bytes, the
  // carriage return and the tab-only line are dropped, while the printable rest of the sequences
  // stays as "[1m" and "[0m".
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
      {"printf 'lp: first\\nlp: \\033[1mlast\\033[0m\\r\\n\\t\\n' >&2; exit 2", "lp exited with status 2: lp: [1mlast[0m"},
      // Too slow to tell: the job may yet reach the printer, and the line says so.
      {"sleep 30", "lp did not finish within 400 milliseconds; the job may still print (see lpstat -o)"},
  };
  for (const auto& c : cases) {
    recordingLp(c.ending);
    PrintSpooler spooler(shortWait, shortWait);
    ASSERT_EQ(spooler.start(), std::nullopt);
    ASSERT_EQ(spooler.writeByte('x').kind, ByteWrite::Kind::written);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(spooler.finish(), c.failure) << c.ending;
    EXPECT_LT(std::chrono::steady_clock::now() - start, shortWait + milliseconds(1500)) << c.ending;
    // Holds for the failing and the slow endings too, because the script stores its input before
    // the ending runs.
    EXPECT_EQ(file("job"), "x");
  }
}

TEST_F(PrintSpoolerTest, LpIsWaitedForEvenWhenChildrenWereIgnored) {
  struct sigaction ignore {}, saved {};
  // With SIGCHLD ignored the kernel discards the status of ended children and waitpid fails with
  // ECHILD. Expecting status 1 below shows that the spooler still learns how lp ended.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGCHLD, &ignore, &saved);
  recordingLp("exit 1");
  PrintSpooler spooler(shortWait, shortWait);
  ASSERT_EQ(spooler.start(), std::nullopt);
  EXPECT_EQ(spooler.finish(), "lp exited with status 1");
  ::sigaction(SIGCHLD, &saved, nullptr);
}

TEST_F(PrintSpoolerTest, AnLpThatCannotStartOrStopsReadingFails) {
  // The folder has no lp yet, so the failure already comes from start.
  PrintSpooler missing(shortWait, shortWait);
  EXPECT_EQ(missing.start(), "lp could not be started: No such file or directory");
  EXPECT_FALSE(missing.started());

  command("lp", "exit 0");  // takes nothing
  PrintSpooler spooler(shortWait, shortWait);
  ASSERT_EQ(spooler.start(), std::nullopt);
  // The loop needs a fresh ByteWrite to count as written. Its bound is above the 65536 bytes a
  // Linux pipe holds by default, so it cannot end with everything merely buffered.
  ByteWrite result;
  // The pipe takes bytes until lp has gone.
  for (int i = 0; i < 100000 && result.kind == ByteWrite::Kind::written; ++i) result = spooler.writeByte('x');
  EXPECT_EQ(result.kind, ByteWrite::Kind::failed);
  EXPECT_EQ(result.error, EPIPE);
}

// The Linux printer with no device there: the spooler, or the reasons it is not.
TEST_F(PrintSpoolerTest, ThePrinterFallsBackToTheSpooler) {
  const std::string missing = (folder_ / "no_lp0").string();
  defaultDestination();
  recordingLp();
  {
    LinuxPrinter printer({missing}, LinuxPrinter::Fallback::printSpooler, shortWait);
    ASSERT_EQ(printer.open(), PrinterStatus::ok);
    // No device path was chosen, as the bytes go to lp.
    EXPECT_EQ(printer.chosenPath(), std::nullopt);
    EXPECT_EQ(printer.writeByte('\x0c'), PrinterStatus::ok);
    printer.documentComplete();
    printer.close();
    EXPECT_EQ(printer.failure(), std::nullopt);
    EXPECT_EQ(file("job"), "\x0c");
  }
  {
    recordingLp("exit 1");
    LinuxPrinter printer({missing}, LinuxPrinter::Fallback::printSpooler, shortWait);
    ASSERT_EQ(printer.open(), PrinterStatus::ok);
    EXPECT_EQ(printer.writeByte('p'), PrinterStatus::ok);
    // lp's exit status is not known while the job is open; the failure appears after close.
    EXPECT_EQ(printer.failure(), std::nullopt);
    printer.documentComplete();
    printer.close();
    ASSERT_TRUE(printer.failure());
    EXPECT_EQ(printer.failure()->line(), "printer: lp exited with status 1");
  }
  {
    // lp is still in the folder from the block before, so the missing default alone makes open
    // fail. The reason names both device paths as well.
    command("lpstat", "echo 'no system default destination'");
    LinuxPrinter printer({missing, missing + "_too"}, LinuxPrinter::Fallback::printSpooler, shortWait);
    EXPECT_EQ(printer.open(), PrinterStatus::unavailable);
    ASSERT_TRUE(printer.failure());
    EXPECT_EQ(printer.failure()->line(),
              "printer: no " + missing + ", no " + missing + "_too and no default print destination");
  }
  {
    defaultDestination();
    // Now the default exists but lp does not, and open itself reports that, before any byte is
    // written.
    std::filesystem::remove(folder_ / "lp");
    LinuxPrinter printer({missing}, LinuxPrinter::Fallback::printSpooler, shortWait);
    EXPECT_EQ(printer.open(), PrinterStatus::unavailable);
    ASSERT_TRUE(printer.failure());
    EXPECT_EQ(printer.failure()->line(), "printer: lp could not be started: No such file or directory");
  }
}

TEST_F(PrintSpoolerTest, AnLpThatStopsReadingIsNotReadyInTime) {
  defaultDestination();
  command("lp", "sleep 30");  // never reads: the pipe fills up
  LinuxPrinter printer({(folder_ / "no_lp0").string()}, LinuxPrinter::Fallback::printSpooler, shortWait);
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  PrinterStatus status = PrinterStatus::ok;
  int taken = 0;
  const auto start = std::chrono::steady_clock::now();
  // The bound of 1048576 bytes is well above a pipe's default room, so the loop ends even if the
  // printer never reports a full pipe.
  while (status == PrinterStatus::ok && taken < 1 << 20) {
    status = printer.writeByte('x');
    if (status == PrinterStatus::ok) ++taken;
  }
  EXPECT_EQ(status, PrinterStatus::notReady);
  // The wait applies to the one byte that finds no room; those before it go straight into the
  // pipe.
  EXPECT_LT(std::chrono::steady_clock::now() - start, shortWait + milliseconds(2000));
  EXPECT_GT(taken, 0);  // the pipe's room
  ASSERT_TRUE(printer.failure());
  EXPECT_EQ(printer.failure()->line(), "printer: lp took no byte for 400 milliseconds");
  printer.close();
  // The first failure stays the one named.
  EXPECT_EQ(printer.failure()->line(), "printer: lp took no byte for 400 milliseconds");
}

}  // namespace
}  // namespace tavir::platform
