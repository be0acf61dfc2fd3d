#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_failure.h"
#include "platform/print_spooler.h"
#include "platform/printer_device.h"

namespace tavir::platform {

// The line printer as a Linux character device. Of the candidate paths the
// first that exists is the printer; the others are not tried even when that
// one cannot be opened. With none of them there, the system's print spooler
// may stand for the printer instead.
//
// Nothing may hang the run: the device is opened without blocking, each
// byte must be taken within `wait` (else the printer is not ready), and the
// device is asked to report a fault instead of waiting for it to clear
// (LPABORT), so a printer out of paper or off line fails the write.
class LinuxPrinter final : public PrinterDevice {
 public:
  enum class Fallback { none, printSpooler };
  static constexpr std::chrono::seconds standardWait{20};

  // `wait` bounds each byte and, with the spooler, lpstat's answer and lp's
  // work at the end.
  explicit LinuxPrinter(std::vector<std::string> candidatePaths, Fallback fallback = Fallback::none,
                        std::chrono::milliseconds wait = standardWait);
  ~LinuxPrinter() override;
  LinuxPrinter(const LinuxPrinter&) = delete;
  LinuxPrinter& operator=(const LinuxPrinter&) = delete;

  // Opening an open printer keeps the connection it has.
  PrinterStatus open() override;
  // One write(2) of one byte, tried again until it is taken or the wait is over.
  PrinterStatus writeByte(std::uint8_t byte) override;
  // With the spooler, hands the job over and waits for lp.
  void close() override;

  // The path in use, once open() has chosen one.
  const std::optional<std::string>& chosenPath() const { return chosenPath_; }
  // The first failure: of an open or a write (each also reported as its
  // status), or of the spooler's job at close, which nothing else reports.
  const std::optional<DeviceFailure>& failure() const { return failure_; }

 private:
  PrinterStatus openDevice();
  PrinterStatus openSpooler();
  PrinterStatus fail(PrinterStatus status, std::string reason);

  std::vector<std::string> candidatePaths_;
  std::chrono::milliseconds wait_;
  std::optional<PrintSpooler> spooler_;
  std::optional<std::string> chosenPath_;
  int fd_ = -1;
  // A terminal line standing for the printer, as it was before it was made raw.
  std::optional<termios> lineSettings_;
  std::optional<DeviceFailure> failure_;
};

// How a failed printer write is reported: the write's errno and, for EIO,
// the parallel port's status byte if the device could give one (LPGETSTATUS).
PrinterStatus printerStatusForWriteError(int error, std::optional<int> portStatus);

// The reason a failure line gives for it: the system's text for the errno,
// and what the port status adds.
std::string printerWriteErrorReason(int error, std::optional<int> portStatus);

}  // namespace tavir::platform
