#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/printer_device.h"
#include "platform/printer_failure.h"

namespace tavir::platform {

// The line printer as a Linux character device (a parallel or USB printer
// port, or a serial line standing for one), which prints each byte as it
// arrives and keeps every byte it took.
//
// Nothing may hang the run: the device is opened without blocking, each
// byte must be taken within `wait` (else the printer is not ready), and the
// device is asked to report a fault instead of waiting for it to clear
// (LPABORT), so a printer out of paper or off line fails the write.
class CharacterDevicePrinter final : public PrinterDevice {
 public:
  // Failures go to `failures` as "printer <path>: <reason>".
  CharacterDevicePrinter(std::string path, std::chrono::milliseconds wait, PrinterFailure& failures);
  ~CharacterDevicePrinter() override;

  // Opening an open printer keeps the connection it has.
  PrinterStatus open() override;
  // One write(2) of one byte, tried again until it is taken or the wait is over.
  PrinterStatus writeByte(std::uint8_t byte) override;
  void close() override;

 private:
  PrinterStatus fail(PrinterStatus status, std::string reason);

  std::string path_;
  std::chrono::milliseconds wait_;
  PrinterFailure& failures_;
  int fd_ = -1;
  // A terminal line standing for the printer, as it was before it was made raw.
  std::optional<termios> lineSettings_;
};

// How a failed printer write is reported: the write's errno and, for EIO,
// the parallel port's status byte if the device could give one (LPGETSTATUS).
PrinterStatus printerStatusForWriteError(int error, std::optional<int> portStatus);

// Whether the error of a parallel-port control request says only that the
// device, or the system, doesn't know the request: no printer fault.
bool controlRequestUnknown(int error);

// The reason a failure line gives for it: the system's text for the errno,
// and what the port status adds.
std::string printerWriteErrorReason(int error, std::optional<int> portStatus);

}  // namespace tavir::platform
