#pragma once

#include <cstdint>

namespace tavir::platform {

// What the printer device reports for an open or a write.
enum class PrinterStatus {
  ok,
  unavailable,  // no device, not a character device, refused, gone
  notReady,     // off line, busy
  writeFault,   // the printer's error line
  outOfPaper,
  ioError,  // any other failure
  permissionDenied,
};

// The line printer, written one byte at a time.
class PrinterDevice {
 public:
  PrinterDevice() = default;
  virtual ~PrinterDevice() = default;
  // One connection to the printer: never copied.
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  virtual PrinterStatus open() = 0;
  // One byte, handed to the system at once.
  virtual PrinterStatus writeByte(std::uint8_t byte) = 0;
  // Sends nothing; safe to call when not open.
  virtual void close() = 0;

  // A document is what the printer gets for one chart, up to its page
  // eject. A device that prints each byte as it arrives needs neither call;
  // a spooler prints a document only when it is whole.
  //
  // Everything the document needs has been sent (the page eject aside): a
  // run that ends now still prints it.
  virtual void documentComplete() {}
  // The document is over; the next byte begins a new one.
  virtual void endDocument() {}
};

}  // namespace tavir::platform
