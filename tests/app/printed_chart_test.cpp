// The built program printing a chart on a real character device. Only root
// can give the program a /dev/lp0 of the test's choosing: in a private mount
// namespace, /dev becomes an empty tmpfs holding just that node.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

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

std::string printerRows() {
  const std::string notVisible = "    *** Satellite Not Visible at this Location ***\r\n";
  std::string rows;
  for (const char* row : {"ECS1            350.0", "ECS2            347.0", "GORIZONT 3      338.3",
                          "RADUGA I1       327.0", "RADUGA 9        325.0", "RADUGA 6        314.0",
                          "GORIZONT 5      307.0"})
    rows += row + notVisible;
  rows += "INTELSAT V-F1   383.0          98.6           89.6            4.8\r\n";
  for (const char* row : {"INTELSAT V-F7   300.0", "INTELSAT V-F5   298.0", "PALAPA A02      283.0",
                          "PALAPA A01      278.0", "RADUGA 10       275.0", "GORIZONT 6      275.0",
                          "GORIZONT 2      270.0", "TAVIR 1B        266.0", "PALAPA B01      252.0",
                          "PALAPA B02      247.0", "PALAPA B03      242.0", "SAKURA CS2A     231.0",
                          "SAKURA CS2B     226.0", "INTELSAT 4A-F6  187.0"})
    rows += row + notVisible;
  rows +=
      "INTELSAT V-F2    34.5         105.4           96.4           14.6\r\n"
      "INTELSAT 4A-F1   31.0         103.3           94.3           11.7\r\n"
      "INTELSAT V-F2/F3 27.4         101.2           92.2            8.6\r\n"
      "INTELSAT V-F6    18.5          96.2           87.2            1.0\r\n";
  for (const char* row : {"GORIZONT 4       14.5", "GORIZONT 7       14.0", "SYMPHONIE 1      11.4",
                          "SYMPHONIE 2      11.3", "INTELSAT 4-F8/F4  1.0"})
    rows += row + notVisible;
  return rows;
}

TEST(PrintedChart, ThePrinterGetsTheChartAndThePageEject) {
  if (!canMakePrivateDev()) GTEST_SKIP() << "needs root and a private mount namespace";
  PseudoTerminal port;
  ASSERT_TRUE(port.ok());
  port.makeSlaveRaw();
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
