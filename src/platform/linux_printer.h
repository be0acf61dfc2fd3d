#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/printer_device.h"

namespace tavir::platform {

// The line printer as a Linux character device. Of the candidate paths the
// first that exists is the printer; the others are not tried even when that
// one cannot be opened. The device is asked to report a fault instead of
// waiting for it to clear (LPABORT), so a printer out of paper or off line
// fails the write instead of hanging the run.
class LinuxPrinter final : public PrinterDevice {
 public:
  explicit LinuxPrinter(std::vector<std::string> candidatePaths);
  ~LinuxPrinter() override;
  LinuxPrinter(const LinuxPrinter&) = delete;
  LinuxPrinter& operator=(const LinuxPrinter&) = delete;

  // Opening an open printer keeps the connection it has.
  PrinterStatus open() override;
  // One write(2) of one byte.
  PrinterStatus writeByte(std::uint8_t byte) override;
  void close() override;

  // The path in use, once open() has chosen one.
  const std::optional<std::string>& chosenPath() const { return chosenPath_; }

 private:
  std::vector<std::string> candidatePaths_;
  std::optional<std::string> chosenPath_;
  int fd_ = -1;
  // A terminal line standing for the printer, as it was before it was made raw.
  std::optional<termios> lineSettings_;
};

// How a failed printer write is reported: the write's errno and, for EIO,
// the parallel port's status byte if the device could give one (LPGETSTATUS).
PrinterStatus printerStatusForWriteError(int error, std::optional<int> portStatus);

}  // namespace tavir::platform
