// How the character-device printer names a failed write.
#include "platform/linux/character_device_printer.h"

#include <linux/lp.h>

#include <cerrno>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

// An EIO is refined by the port status when there is one: paper out is looked for first, then a
// missing select bit, then a missing error bit. The busy and acknowledge bits do not count, so
// with nothing else amiss the result stays ioError, as it does without a status.
TEST(CharacterDevicePrinterStatus, MapsWriteFailures) {
  // LP_PERRORP is active low: the bit is set while there is no error, so a healthy port shows both
  // bits.
  constexpr int allWell = LP_PSELECD | LP_PERRORP;  // selected, error line inactive
  const struct {
    int error;
    std::optional<int> portStatus;
    PrinterStatus expected;
  } cases[] = {
      {ENOSPC, std::nullopt, PrinterStatus::outOfPaper},
      {EIO, std::nullopt, PrinterStatus::ioError},
      {EIO, allWell | LP_POUTPA, PrinterStatus::outOfPaper},
      {EIO, LP_POUTPA, PrinterStatus::outOfPaper},   // paper out is named before off line
      {EIO, LP_PERRORP, PrinterStatus::notReady},    // not selected: off line
      {EIO, LP_PSELECD, PrinterStatus::writeFault},  // error line pulled low
      {EIO, allWell | LP_PBUSY | LP_PACK, PrinterStatus::ioError},
      {EAGAIN, std::nullopt, PrinterStatus::notReady},
      {EBUSY, std::nullopt, PrinterStatus::notReady},
      {ETIMEDOUT, std::nullopt, PrinterStatus::notReady},
      {ENODEV, std::nullopt, PrinterStatus::unavailable},
      {ENXIO, std::nullopt, PrinterStatus::unavailable},
      {EBADF, std::nullopt, PrinterStatus::unavailable},
      {EACCES, std::nullopt, PrinterStatus::permissionDenied},
      {EPERM, std::nullopt, PrinterStatus::permissionDenied},
      {EROFS, std::nullopt, PrinterStatus::permissionDenied},
      {EFAULT, std::nullopt, PrinterStatus::ioError},
      {EPIPE, std::nullopt, PrinterStatus::ioError},
  };
  for (const auto& c : cases) {
    // An absent status prints as -1, because 0 would be a possible reading.
    EXPECT_EQ(printerStatusForWriteError(c.error, c.portStatus), c.expected)
        << "errno " << c.error << " status " << c.portStatus.value_or(-1);
  }
}

// The reason is the system's text for the errno, followed by the port's finding in parentheses if
// the status shows one. A healthy status adds nothing, just like an absent one. The expected texts
// hold for a C library and locale that word them this way.
TEST(CharacterDevicePrinterStatus, NamesTheReasonOfAWriteFailure) {
  constexpr int allWell = LP_PSELECD | LP_PERRORP;
  const struct {
    int error;
    std::optional<int> portStatus;
    std::string reason;
  } cases[] = {
      {EIO, std::nullopt, "Input/output error"},
      {EIO, allWell | LP_POUTPA, "Input/output error (out of paper)"},
      {EIO, LP_PERRORP, "Input/output error (off line)"},
      {EIO, LP_PSELECD, "Input/output error (printer fault)"},
      {EIO, allWell, "Input/output error"},
      {EACCES, std::nullopt, "Permission denied"},
      {ENOSPC, std::nullopt, "No space left on device"},
  };
  for (const auto& c : cases) EXPECT_EQ(printerWriteErrorReason(c.error, c.portStatus), c.reason) << c.error;
}

// ENOTTY, EINVAL and ENOSYS say that the request is not supported, which tells nothing about the
// printer's state; the other three still count as errors.
TEST(CharacterDevicePrinterStatus, AnUnknownControlRequestIsNoFault) {
  const struct {
    int error;
    bool unknown;
  } cases[] = {{ENOTTY, true}, {EINVAL, true}, {ENOSYS, true}, {EIO, false}, {EBUSY, false}, {ENODEV, false}};
  for (const auto& c : cases) EXPECT_EQ(controlRequestUnknown(c.error), c.unknown) << c.error;
}

}  // namespace
}  // namespace tavir::platform
