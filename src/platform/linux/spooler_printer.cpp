#include "platform/linux/spooler_printer.h"

#include <cstring>

namespace tavir::platform {

SpoolerPrinter::SpoolerPrinter(std::string jobTitle, std::chrono::milliseconds wait, PrinterFailure& failures)
    : wait_(wait), spooler_(std::move(jobTitle), wait, wait), failures_(failures) {}

PrinterStatus SpoolerPrinter::fail(PrinterStatus status, std::string reason) {
  return failures_.record(status, "printer", std::move(reason));
}

PrinterStatus SpoolerPrinter::startJob() {
  if (std::optional<std::string> reason = spooler_.start()) return fail(PrinterStatus::unavailable, *reason);
  return PrinterStatus::ok;
}

PrinterStatus SpoolerPrinter::open() {
  if (open_) return PrinterStatus::ok;
  const PrinterStatus status = startJob();
  open_ = status == PrinterStatus::ok;
  return status;
}

PrinterStatus SpoolerPrinter::writeByte(std::uint8_t byte) {
  if (!open_) return PrinterStatus::unavailable;
  if (!spooler_.started()) {
    if (const PrinterStatus status = startJob(); status != PrinterStatus::ok) return status;
  }
  const ByteWrite result = spooler_.writeByte(byte);
  switch (result.kind) {
    case ByteWrite::Kind::written: return PrinterStatus::ok;
    case ByteWrite::Kind::timedOut: return fail(PrinterStatus::notReady, "lp took no byte for " + describeWait(wait_));
    case ByteWrite::Kind::failed: break;
  }
  // lp has gone (EPIPE: the run ignores SIGPIPE); its own reason if it gave one.
  std::optional<std::string> reason = spooler_.whyLpStopped();
  if (!reason) reason = std::string("lp stopped reading: ") + std::strerror(result.error);
  return fail(PrinterStatus::unavailable, *reason);
}

void SpoolerPrinter::documentComplete() {
  if (open_) spooler_.markComplete();
}

void SpoolerPrinter::endDocument() {
  if (!open_) return;
  // Found between charts, a failure of the job is told at the end of the run.
  if (std::optional<std::string> reason = spooler_.finish()) fail(PrinterStatus::ioError, *reason);
}

void SpoolerPrinter::close() {
  if (!open_) return;
  // A document cut off before its end never prints.
  if (spooler_.complete()) {
    endDocument();
  } else {
    spooler_.abandon();
  }
  open_ = false;
}

}  // namespace tavir::platform
