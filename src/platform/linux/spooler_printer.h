#pragma once

#include <chrono>
#include <string>

#include "platform/linux/print_spooler.h"
#include "platform/printer_device.h"
#include "platform/printer_failure.h"

namespace tavir::platform {

// The system's print spooler standing for the printer. Each document (a
// chart and its page eject) is a job of its own, printed only when whole: a
// chart cut off before its last row, by a failure or by a signal that ends
// the run, prints nothing.
class SpoolerPrinter final : public PrinterDevice {
 public:
  // Its jobs are titled `jobTitle`; `wait` bounds each byte and lp's work
  // at the end. Failures go to `failures` as "printer: <reason>".
  // A job still open when it goes is ended by the spooler's own destructor,
  // as close() would end it, only with no failure recorded.
  SpoolerPrinter(std::string jobTitle, std::chrono::milliseconds wait, PrinterFailure& failures);

  // Starts the first job; opening an open printer keeps the job it has.
  PrinterStatus open() override;
  // A document after the first begins a job of its own with its first byte.
  PrinterStatus writeByte(std::uint8_t byte) override;
  // A complete document is handed over and waited for, one cut off is abandoned.
  void close() override;
  void documentComplete() override;
  // Hands the job over and waits for lp.
  void endDocument() override;

 private:
  PrinterStatus fail(PrinterStatus status, std::string reason);
  PrinterStatus startJob();

  std::chrono::milliseconds wait_;
  PrintSpooler spooler_;
  PrinterFailure& failures_;
  bool open_ = false;
};

}  // namespace tavir::platform
