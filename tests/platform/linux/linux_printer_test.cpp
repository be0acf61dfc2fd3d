/*
 * Drives LinuxPrinter against pseudo-terminals, which show what reached the port, and against
 * device files, fifos and plain files that provoke one failure each. A printer is given a list of
 * candidate paths, opened, fed one byte at a time and closed. The tests compare the status each
 * step returns, and after a failure the text of failure()->line(), which names the path and the
 * cause.
 */
#include "platform/linux/linux_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/pseudo_terminal.h"

namespace tavir::platform {
namespace {

using testing::PseudoTerminal;

std::string regularFile() {
  // The name is fixed and a leftover is truncated, so each caller unlinks the file when done with
  // it.
  std::string path = ::testing::TempDir() + "linux_printer_test_file";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::close(fd);
  return path;
}

TEST(LinuxPrinter, EveryByteLeavesAtOnceAndUnchanged) {
  PseudoTerminal port;
  ASSERT_TRUE(port.ok());
  // Without raw mode the terminal's own output processing could change bytes, for example turn
  // "\n" into "\r\n".
  port.makeSlaveRaw();
  LinuxPrinter printer({port.slavePath()});
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  // Ten bytes: seven from the literal, whose length is given, then a NUL added as a character
  // because a plain literal would end there, then 0x7f and 0xff.
  const std::string bytes = std::string("Az \r\n\x0c\x1b", 7) + '\0' + "\x7f\xff";
  for (const char byte : bytes) {
    ASSERT_EQ(printer.writeByte(static_cast<std::uint8_t>(byte)), PrinterStatus::ok);
    // Each byte is at the port before the next one is handed over.
    EXPECT_EQ(port.drain(std::chrono::milliseconds(20)), std::string(1, byte));
  }
  printer.close();
  EXPECT_EQ(port.drain(), "");  // closing sends nothing
}

TEST(LinuxPrinter, OpensOnlyACharacterDeviceThatExists) {
  const std::string file = regularFile();
  const std::string missing = ::testing::TempDir() + "no_such_printer";
  const std::string fifo = ::testing::TempDir() + "linux_printer_test_fifo";
  const std::string readFifo = ::testing::TempDir() + "linux_printer_test_read_fifo";
  ::unlink(fifo.c_str());
  ::unlink(readFifo.c_str());
  // mkfifo fails on an existing name, so leftovers of an earlier run are unlinked first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(readFifo.c_str(), 0600), 0);
  // Non-blocking, since a plain read-only open of a fifo waits for a writer. With this reader
  // held, opening readFifo for writing would succeed, so only a check of the file's type can
  // refuse it. The other fifo has no reader and already fails in the open itself.
  const int reader = ::open(readFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const struct {
    std::string path;
    PrinterStatus open;
    std::string failure;
  } cases[] = {
      {missing, PrinterStatus::unavailable, "printer: no " + missing},
      {file, PrinterStatus::unavailable, "printer " + file + ": not a character device"},
      {::testing::TempDir(), PrinterStatus::unavailable, "printer " + ::testing::TempDir() + ": Is a directory"},
      // Nobody reads it: the open fails at once instead of waiting for a reader.
      {fifo, PrinterStatus::unavailable, "printer " + fifo + ": No such device or address"},
      {readFifo, PrinterStatus::unavailable, "printer " + readFifo + ": not a character device"},
      {"/dev/null", PrinterStatus::ok, ""},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    LinuxPrinter printer({c.path});
    EXPECT_EQ(printer.open(), c.open) << c.path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
    // A printer that did not open answers unavailable to a write as well.
    EXPECT_EQ(printer.writeByte('x'), c.open == PrinterStatus::ok ? PrinterStatus::ok : PrinterStatus::unavailable)
        << c.path;
    // Read after the write attempt, so the refused write must leave the reason found by open() in
    // place. Where nothing failed there is no failure object, which the table shows as an empty
    // string.
    EXPECT_EQ(printer.failure() ? printer.failure()->line() : "", c.failure) << c.path;
  }
  ::close(reader);
  ::unlink(file.c_str());
  ::unlink(fifo.c_str());
  ::unlink(readFifo.c_str());
}

TEST(LinuxPrinter, APortThatStopsTakingBytesTimesOut) {
  PseudoTerminal port;
  ASSERT_TRUE(port.ok());
  port.makeSlaveRaw();
  constexpr std::chrono::milliseconds wait{300};
  // The second argument, the spooler fallback, stays empty so that only the device can take the
  // bytes. The third is how long one byte may wait.
  LinuxPrinter printer({port.slavePath()}, std::nullopt, wait);
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  ASSERT_EQ(printer.writeByte('a'), PrinterStatus::ok);
  // Output suspended, as by a printer that is paused or jammed.
  ASSERT_EQ(::tcflow(port.slave(), TCOOFF), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(printer.writeByte('b'), PrinterStatus::notReady);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The refusal must come no earlier than the 300 milliseconds asked for and before 800, so the
  // printer neither gives up early nor hangs.
  EXPECT_GE(waited, wait);
  EXPECT_LT(waited, wait + std::chrono::milliseconds(500));
  ASSERT_TRUE(printer.failure());
  EXPECT_EQ(printer.failure()->line(), "printer " + port.slavePath() + ": no byte taken for 300 milliseconds");
  // Closing a line that cannot drain returns at once as well.
  const auto closing = std::chrono::steady_clock::now();
  printer.close();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(500));
  ::tcflow(port.slave(), TCOON);
  // Output is resumed before this read. Had 'b' been left in the terminal's queue when it was
  // refused, "ab" would arrive here.
  EXPECT_EQ(port.drain(), "a");  // the byte sent stays sent; the refused one never left
}

TEST(LinuxPrinter, AFullDeviceIsOutOfPaper) {
  LinuxPrinter printer({"/dev/full"});
  // /dev/full opens like any character device and fails each write with ENOSPC, so the error can
  // only show at writeByte.
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  EXPECT_EQ(printer.writeByte('x'), PrinterStatus::outOfPaper);
  ASSERT_TRUE(printer.failure());
  EXPECT_EQ(printer.failure()->line(), "printer /dev/full: No space left on device");
}

TEST(LinuxPrinter, APortThatHungUpIsAnIoError) {
  PseudoTerminal port;
  ASSERT_TRUE(port.ok());
  LinuxPrinter printer({port.slavePath()});
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  // The master goes only after the printer has opened its side, so that the failure falls on the
  // write and not on open().
  port.closeMaster();
  // EIO, and a pty has no port status to explain it.
  EXPECT_EQ(printer.writeByte('x'), PrinterStatus::ioError);
  ASSERT_TRUE(printer.failure());
  EXPECT_EQ(printer.failure()->line(), "printer " + port.slavePath() + ": Input/output error");
}

TEST(LinuxPrinter, TheFirstExistingCandidateIsThePrinter) {
  PseudoTerminal first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  first.makeSlaveRaw();
  second.makeSlaveRaw();
  const std::string missing = ::testing::TempDir() + "no_such_printer";

  // The missing path is skipped and the first terminal taken. The second works too, but must
  // receive nothing.
  LinuxPrinter printer({missing, first.slavePath(), second.slavePath()});
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  EXPECT_EQ(printer.chosenPath(), first.slavePath());
  ASSERT_EQ(printer.writeByte('p'), PrinterStatus::ok);
  EXPECT_EQ(first.drain(), "p");
  EXPECT_EQ(second.drain(), "");

  // A candidate that exists but is no printer is not passed over.
  const std::string file = regularFile();
  // The search stops at the regular file because it exists, though a working terminal follows it
  // in the list.
  LinuxPrinter blocked({missing, file, first.slavePath()});
  EXPECT_EQ(blocked.open(), PrinterStatus::unavailable);
  // The chosen path is known even though the open failed.
  EXPECT_EQ(blocked.chosenPath(), file);
  ::unlink(file.c_str());
}

// Goes through the states in order: never opened, opened twice, closed twice. The writes before
// open() and after close() are refused.
TEST(LinuxPrinter, WritesOnlyWhileOpen) {
  PseudoTerminal port;
  ASSERT_TRUE(port.ok());
  port.makeSlaveRaw();
  LinuxPrinter printer({port.slavePath()});
  EXPECT_EQ(printer.writeByte('a'), PrinterStatus::unavailable);
  ASSERT_EQ(printer.open(), PrinterStatus::ok);
  ASSERT_EQ(printer.open(), PrinterStatus::ok);  // keeps the connection
  EXPECT_EQ(printer.writeByte('b'), PrinterStatus::ok);
  printer.close();
  printer.close();
  EXPECT_EQ(printer.writeByte('c'), PrinterStatus::unavailable);
  // Only the byte written while open arrives. If a refused byte had been kept for later, 'a' would
  // come before it.
  EXPECT_EQ(port.drain(), "b");
}

}  // namespace
}  // namespace tavir::platform
