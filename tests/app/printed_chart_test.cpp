// The built program printing a chart on a real character device or through
// the print spooler. Only root can give the program a /dev/lp0 of the test's
// choosing: in a private mount namespace, /dev becomes an empty tmpfs holding
// just that node. PATH is always a folder of the test's own, so a spooler of
// the machine never gets a job.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/printer_paths.h"
#include "support/chart_transcripts.h"
#include "support/emulated_target.h"
#include "support/golden_session.h"
#include "support/program_runner.h"
#include "support/pseudo_terminal.h"

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;

const std::string session = testing::dallasKeys("p", " ");

bool canMakePrivateDev() { return testing::privateDevUnavailable().empty(); }

bool printerHere() {
  return std::any_of(platform::printerDevicePaths.begin(), platform::printerDevicePaths.end(),
                     [](std::string_view path) {
                       struct stat node {};
                       return ::stat(std::string(path).c_str(), &node) == 0;
                     });
}

// The report when no device path exists and the spooler has no destination.
std::string nothingToPrintOn() {
  std::string report = "tavir: printer: ";
  // "no A, no B and no default print destination"
  for (std::string_view path : platform::printerDevicePaths) report += "no " + std::string(path) + ", ";
  report.replace(report.size() - 2, 2, " and ");
  return report + "no default print destination\n";
}

const std::string emptyDev = "mount -t tmpfs tmpfs /dev";
// lp's output goes to /dev/null, which an empty /dev lacks.
const std::string devWithNull = emptyDev + " && mknod -m 666 /dev/null c 1 3";

struct PrinterRun {
  std::string output;
  std::string errors;
  int status;
};

// The folder that is the program's whole PATH, with fake lpstat and lp
// commands when a test writes them.
class CommandFolder {
 public:
  CommandFolder() : path_(testing::testFile(".bin")) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~CommandFolder() { std::filesystem::remove_all(path_); }

  void command(const std::string& name, const std::string& body) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file) << "#!/bin/sh\nPATH=/usr/bin:/bin\nF='" << path_ << "'\n" << body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return testing::readFile(path_ + "/" + name); }

 private:
  std::string path_;
};

// Runs the session with PATH set to `commands`, standard error kept; with a
// `setup`, in a private mount namespace after its shell commands (which
// replace /dev).
PrinterRun runPrinted(const std::string& setup, const CommandFolder& commands) {
  const std::string in = testing::testFile(".in");
  const std::string out = testing::testFile(".out");
  const std::string err = testing::testFile(".err");
  std::ofstream(in, std::ios::binary) << session;
  std::string setsid = testing::runShell("command -v setsid");
  while (!setsid.empty() && setsid.back() == '\n') setsid.pop_back();
  const std::string prefix =
      setup.empty() ? "" : "unshare -m sh -c 'mount --make-rprivate / && " + setup + " && exec \"$0\" \"$@\"' ";
  int status = -1;
  testing::runShell(prefix + "env PATH=" + commands.path() + " " + setsid + " -w " + TAVIR_BINARY + " <" + in + " >" +
                        out + " 2>" + err,
                    &status);
  return {testing::readFile(out), testing::readFile(err), status};
}

std::string printedChart() { return testing::dallasPrintedChart() + "\x0c\r\n"; }

const std::string& closing = testing::closingQuestion();
const std::string screenHeadingEnd = std::string(70, '-') + "\r\n";

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The run ended at the first printer line with "Device unavailable", after
// the screen heading, and nothing followed the report.
void expectUnavailableAtFirstPrinterLine(const PrinterRun& run) {
  EXPECT_EQ(run.status, 255);
  const std::string tail = screenHeadingEnd + "\r\nDevice unavailable in module TAVIR    at address ";
  const std::size_t at = run.output.find(tail);
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(run.output.size(), at + tail.size() + 9 + 2);  // the site, the line end, and nothing after
}

TEST(PrintedChart, ThePrinterGetsTheChartAndThePageEject) {
  if (const std::string why = testing::privateDevUnavailable(); !why.empty()) GTEST_SKIP() << why;
  PseudoTerminal port;
  ASSERT_TRUE(port.ok());
  // Left in its usual cooked settings: the program itself must make it pass bytes unchanged.
  // The pty slave cannot be reached once /dev is replaced: bind it onto a
  // plain file first, and from there onto /dev/lp0.
  const std::string stand = testing::testFile(".lp");
  std::ofstream(stand).put('\0');
  const CommandFolder commands;
  const PrinterRun run = runPrinted("mount --bind " + port.slavePath() + " " + stand + " && " + emptyDev +
                                        " && touch /dev/lp0 && mount --bind " + stand + " /dev/lp0",
                                    commands);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(port.drain(), printedChart());
  EXPECT_TRUE(endsWith(run.output, closing));
  EXPECT_EQ(run.errors, "");
}

TEST(PrintedChart, APrinterOutOfPaperEndsTheRun) {
  if (const std::string why = testing::privateDevUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // /dev/full refuses every write as a printer out of paper does.
  const CommandFolder commands;
  const PrinterRun run = runPrinted(emptyDev + " && mknod /dev/lp0 c 1 7", commands);
  EXPECT_EQ(run.status, 255);
  const std::vector<std::string> screenHeading = testing::dallasScreenHeading();
  const std::string heading = testing::crlfLines({screenHeading.begin() + 3, screenHeading.end()});
  const std::size_t at = run.output.find(heading + "\r\nOut of paper in module TAVIR    at address ");
  EXPECT_NE(at, std::string::npos) << run.output;
  EXPECT_TRUE(endsWith(run.output, "\r\n"));
  EXPECT_EQ(run.errors, "tavir: printer /dev/lp0: No space left on device\n");
}

TEST(PrintedChart, NoPrinterEndsTheRunAfterTheScreenHeading) {
  const bool privateDev = canMakePrivateDev();
  if (printerHere() && !privateDev) GTEST_SKIP() << "this machine has a printer device";
  const CommandFolder commands;  // and no spooler on PATH
  const PrinterRun run = runPrinted(privateDev ? emptyDev : "", commands);
  expectUnavailableAtFirstPrinterLine(run);
  // With no lpstat on PATH, the report names its failed start.
  if (testing::underEmulator) GTEST_SKIP() << "the report: " << testing::emulatedSpawnReason;
  EXPECT_EQ(run.errors, nothingToPrintOn());
}

TEST(PrintedChart, AFifoWithNoReaderIsUnavailableAtOnce) {
  if (const std::string why = testing::privateDevUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const CommandFolder commands;
  const auto start = std::chrono::steady_clock::now();
  const PrinterRun run = runPrinted(emptyDev + " && mkfifo /dev/lp0", commands);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  expectUnavailableAtFirstPrinterLine(run);
  EXPECT_EQ(run.errors, "tavir: printer /dev/lp0: No such device or address\n");
}

TEST(PrintedChart, WithNoDeviceTheSpoolerPrintsTheChart) {
  const bool privateDev = canMakePrivateDev();
  if (printerHere() && !privateDev) GTEST_SKIP() << "this machine has a printer device";
  const std::string withDestination = "echo 'system default destination: office'";
  const std::string recordingLp = "printf '%s|' \"$@\" > \"$F/args\"\ncat > \"$F/job\"\n";
  const struct {
    std::string lpstat;
    std::string lpEnding;
    int status;
    std::string errors;
    bool jobSent;  // else the run ends with "Device unavailable"
  } cases[] = {
      {withDestination, "exit 0", 0, "", true},
      // The job fails only once the run has ended: screen and output end as
      // for a good job, but the status and standard error tell.
      {withDestination, "exit 1", 255, "tavir: printer: lp exited with status 1\n", true},
      {"echo 'no system default destination'", "exit 0", 255, nothingToPrintOn(), false},
  };
  for (const auto& c : cases) {
    const CommandFolder commands;
    commands.command("lpstat", c.lpstat);
    commands.command("lp", recordingLp + c.lpEnding);
    const PrinterRun run = runPrinted(privateDev ? devWithNull : "", commands);
    EXPECT_EQ(run.errors, c.errors) << c.lpEnding;
    if (c.jobSent) {
      EXPECT_EQ(run.status, c.status) << c.lpEnding;
      EXPECT_EQ(commands.file("job"), printedChart()) << c.lpEnding;
      EXPECT_EQ(commands.file("args"), "-s|-t|Satellite Aiming Chart|");
      EXPECT_TRUE(endsWith(run.output, closing)) << run.output;
    } else {
      expectUnavailableAtFirstPrinterLine(run);
      EXPECT_FALSE(std::filesystem::exists(commands.path() + "/job"));
    }
  }
}

}  // namespace
}  // namespace tavir::app
