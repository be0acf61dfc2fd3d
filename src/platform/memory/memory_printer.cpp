/*
 * Counts each open and write attempt, failed ones included, and keeps its bytes across reopening.
 */
#include "platform/memory/memory_printer.h"

namespace tavir::platform {

PrinterStatus MemoryPrinter::open() {
  ++openCount_;
  if (openStatus_ != PrinterStatus::ok) return openStatus_;
  open_ = true;
  return PrinterStatus::ok;
}

PrinterStatus MemoryPrinter::writeByte(std::uint8_t byte) {
  ++writeCalls_;
  if (!open_) return PrinterStatus::unavailable;
  // With index 2, two bytes are kept; the size then stays at 2, so later writes are refused too.
  if (failIndex_ && bytes_.size() >= *failIndex_) return failStatus_;
  bytes_.push_back(static_cast<char>(byte));
  return PrinterStatus::ok;
}

}  // namespace tavir::platform
