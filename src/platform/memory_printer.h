#pragma once

#include <optional>
#include <string>

#include "platform/printer_device.h"

namespace tavir::platform {

// A printer that records what it receives and fails when told to.
class MemoryPrinter final : public PrinterDevice {
 public:
  void failOpenWith(PrinterStatus status) { openStatus_ = status; }
  // The write of byte number `index` (counting from 0) and every later one fail.
  void failWriteAt(std::size_t index, PrinterStatus status) {
    failIndex_ = index;
    failStatus_ = status;
  }

  const std::string& bytes() const { return bytes_; }
  int openCount() const { return openCount_; }
  int writeCalls() const { return writeCalls_; }
  bool isOpen() const { return open_; }

  PrinterStatus open() override;
  PrinterStatus writeByte(std::uint8_t byte) override;
  void close() override { open_ = false; }

 private:
  PrinterStatus openStatus_ = PrinterStatus::ok;
  std::optional<std::size_t> failIndex_;
  PrinterStatus failStatus_ = PrinterStatus::ok;
  std::string bytes_;
  int openCount_ = 0;
  int writeCalls_ = 0;
  bool open_ = false;
};

}  // namespace tavir::platform
