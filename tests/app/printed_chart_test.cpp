// The built program printing a chart on a real character device. Only root
// can give the program a /dev/lp0 of the test's choosing: in a private mount
// namespace, /dev becomes an empty tmpfs holding just that node.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/chart_transcripts.h"
#include "support/program_runner.h"
#include "support/pseudo_terminal.h"

namespace tavir::app {
namespace {

using platform::testing::PseudoTerminal;

const std::string session = "y\r\nDallas\r\n9\r\nd32\r\n97\rp ";

bool canMakePrivateDev() {
  if (::geteuid() != 0) return false;
  int status = -1;
  testing::runShell("unshare -m sh -c 'mount --make-rprivate / && mount -t tmpfs tmpfs /dev' 2>/dev/null", &status);
  return status == 0;
}

// Runs the session in a private mount namespace after the shell commands of
// `setup`, which replace /dev.
testing::RedirectedRun runInNamespace(const std::string& setup) {
  return testing::runRedirected(session, "unshare -m sh -c 'mount --make-rprivate / && " + setup +
                                             " && exec \"$0\" \"$@\"' ");
}

const std::string emptyDev = "mount -t tmpfs tmpfs /dev";

std::string printerRows() { return testing::crlfLines(testing::dallasPrinterRows()); }

TEST(PrintedChart, ThePrinterGetsTheChartAndThePageEject) {
  if (!canMakePrivateDev()) GTEST_SKIP() << "needs root and a private mount namespace";
  PseudoTerminal port;
  ASSERT_TRUE(port.ok());
  // Left in its usual cooked settings: the program itself must make it pass bytes unchanged.
  // The pty slave cannot be reached once /dev is replaced: bind it onto a
  // plain file first, and from there onto /dev/lp0.
  const std::string stand = testing::testFile(".lp");
  std::ofstream(stand).put('\0');
  const testing::RedirectedRun run = runInNamespace("mount --bind " + port.slavePath() + " " + stand + " && " +
                                                    emptyDev + " && touch /dev/lp0 && mount --bind " + stand +
                                                    " /dev/lp0");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string rule = std::string(70, '-') + "\r\n";
  EXPECT_EQ(port.drain(),
            "              Satellite Aiming Chart for Dallas\r\n"
            "              Latitude  32.00 Longitude  97.00\r\n" +
                rule +
                "Satellite     Assigned       Azimuth        Azimuth        Elevation\r\n"
                "               Orbit          True          Magnetic\r\n" +
                rule + printerRows() + "\x0c\r\n");
  const std::string closing = "  Press <SPACE BAR> to END, any other key for another";
  EXPECT_EQ(run.output.substr(run.output.size() - closing.size()), closing);
}

TEST(PrintedChart, APrinterOutOfPaperEndsTheRun) {
  if (!canMakePrivateDev()) GTEST_SKIP() << "needs root and a private mount namespace";
  // /dev/full refuses every write as a printer out of paper does.
  const testing::RedirectedRun run = runInNamespace(emptyDev + " && mknod /dev/lp0 c 1 7");
  EXPECT_EQ(run.status, 255);
  const std::string heading = "Satellite     Assigned       Azimuth        Azimuth        Elevation\r\n"
                              "               Orbit          True          Magnetic\r\n" +
                              std::string(70, '-') + "\r\n";
  const std::size_t at = run.output.find(heading + "\r\nOut of paper in module TAVIR    at address ");
  EXPECT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(run.output.size() - 2), "\r\n");
}

TEST(PrintedChart, NoPrinterEndsTheRunAfterTheScreenHeading) {
  struct stat node {};
  const bool printerHere = ::stat("/dev/lp0", &node) == 0 || ::stat("/dev/usb/lp0", &node) == 0;
  const bool privateDev = canMakePrivateDev();
  if (printerHere && !privateDev) GTEST_SKIP() << "this machine has a printer device";
  const testing::RedirectedRun run = privateDev ? runInNamespace(emptyDev) : testing::runRedirected(session);
  EXPECT_EQ(run.status, 255);
  const std::string tail = std::string(70, '-') + "\r\n\r\nDevice unavailable in module TAVIR    at address ";
  const std::size_t at = run.output.find(tail);
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(run.output.size(), at + tail.size() + 9 + 2);  // the site, the line end, and nothing after
}

}  // namespace
}  // namespace tavir::app
