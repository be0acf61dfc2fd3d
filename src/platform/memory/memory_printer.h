#pragma once

#include <optional>
#include <string>
#include <vector>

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
  // How many bytes had been received at each documentComplete and endDocument.
  const std::vector<std::size_t>& completeMarks() const { return completeMarks_; }
  const std::vector<std::size_t>& endMarks() const { return endMarks_; }

  PrinterStatus open() override;
  PrinterStatus writeByte(std::uint8_t byte) override;
  void close() override { open_ = false; }
  void documentComplete() override { completeMarks_.push_back(bytes_.size()); }
  void endDocument() override { endMarks_.push_back(bytes_.size()); }

 private:
  PrinterStatus openStatus_ = PrinterStatus::ok;
  std::optional<std::size_t> failIndex_;
  PrinterStatus failStatus_ = PrinterStatus::ok;
  std::string bytes_;
  std::vector<std::size_t> completeMarks_;
  std::vector<std::size_t> endMarks_;
  int openCount_ = 0;
  int writeCalls_ = 0;
  bool open_ = false;
};

}  // namespace tavir::platform
