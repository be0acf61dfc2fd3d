/*
 * Sends characters to the printer byte by byte, tracking the column and ending the run when the
 * device reports a failure. Output passes through writeChar to send, neither of which checks
 * open_, so ensureOpen comes first.
 */
#include "console/printer_channel.h"

namespace tavir::console {
namespace {

ErrorNumber errorFor(platform::PrinterStatus status) {
  using platform::PrinterStatus;
  switch (status) {
    case PrinterStatus::notReady: return ErrorNumber::deviceTimeout;
    case PrinterStatus::writeFault: return ErrorNumber::deviceFault;
    case PrinterStatus::outOfPaper: return ErrorNumber::outOfPaper;
    case PrinterStatus::permissionDenied: return ErrorNumber::permissionDenied;
    case PrinterStatus::unavailable: return ErrorNumber::deviceUnavailable;
    case PrinterStatus::ok:
    case PrinterStatus::ioError: break;
  }
  return ErrorNumber::deviceIoError;
}

}  // namespace

void PrinterChannel::ensureOpen() {
  if (open_) return;
  if (device_.open() != platform::PrinterStatus::ok) {
    ending_.fail(ErrorNumber::deviceUnavailable);
  }
  open_ = true;
}

void PrinterChannel::close() {
  if (!open_) return;
  device_.close();
  open_ = false;
}

void PrinterChannel::documentComplete() {
  if (open_) device_.documentComplete();
}

void PrinterChannel::endDocument() {
  if (open_) device_.endDocument();
}

void PrinterChannel::newLine() {
  writeChar(13);
  writeChar(10);
}

void PrinterChannel::writeChar(std::uint8_t c) {
  // The carriage return just before has already sent this line feed, so newLine's 13, 10 puts out
  // one pair.
  if (c == 10 && lineFeedMark_) {
    lineFeedMark_ = false;
    return;
  }
  send(c);
  lineFeedMark_ = false;
  if (c >= 32) {
    ++column_;
  } else if (c == 13) {
    column_ = 1;
  } else if (c == 8 && column_ > 1) {
    --column_;
  }
  if (c == 13) {
    send(10);
    lineFeedMark_ = true;
  }
  // The 80th character takes column_ to 81; this return sets it back to 1 and leaves the mark set,
  // so a 10 that follows is swallowed.
  if (c >= 32 && column_ == width + 1) writeChar(13);
}

void PrinterChannel::send(std::uint8_t byte) {
  const platform::PrinterStatus status = device_.writeByte(byte);
  if (status != platform::PrinterStatus::ok) {
    ending_.fail(errorFor(status));
  }
}

}  // namespace tavir::console
