#pragma once

#include <cstdint>

namespace tavir::platform {

// What the printer device reports for an open or a write.
enum class PrinterStatus {
  ok,
  unavailable,       // no device, not a character device, refused, gone
  notReady,          // off line, busy
  writeFault,        // the printer's error line
  outOfPaper,
  ioError,           // any other failure
  permissionDenied,
};

// The line printer, written one byte at a time.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual PrinterStatus open() = 0;
  // One byte, handed to the system at once.
  virtual PrinterStatus writeByte(std::uint8_t byte) = 0;
  // Sends nothing; safe to call when not open.
  virtual void close() = 0;
};

}  // namespace tavir::platform
