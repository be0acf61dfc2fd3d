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
//
// With the spooler each document (a chart and its page eject) is a job of
// its own, printed only when whole: a chart cut off before its last row,
// by a failure or by a signal that ends the run, prints nothing. A
// character device keeps every byte it took.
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
  // With the spooler: a complete document is handed over and waited for,
  // one cut off is abandoned.
  void close() override;
  void documentComplete() override;
  // With the spooler, hands the job over and waits for lp.
  void endDocument() override;

  // The path in use, once open() has chosen one.
  const std::optional<std::string>& chosenPath() const { return chosenPath_; }
  // The first failure: of an open or a write (each also reported as its
  // status), or of a spooler job handed over (at a document's end or at
  // close), which nothing else reports.
  const std::optional<DeviceFailure>& failure() const { return failure_; }

 private:
  PrinterStatus openDevice();
  PrinterStatus openSpooler();
  PrinterStatus writeSpooled(std::uint8_t byte);
  PrinterStatus fail(PrinterStatus status, std::string reason);

  std::vector<std::string> candidatePaths_;
  std::chrono::milliseconds wait_;
  std::optional<PrintSpooler> spooler_;
  // The spooler stands for the printer for the rest of the run.
  bool spooling_ = false;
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
