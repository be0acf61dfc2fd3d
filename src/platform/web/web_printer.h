#pragma once

#include "platform/printer_device.h"

namespace tavir::platform {

// The page's printer: every byte goes to the page, which keeps the printed
// text for the browser's print. It is always there and never fails.
class WebPrinter final : public PrinterDevice {
 public:
  PrinterStatus open() override { return PrinterStatus::ok; }
  PrinterStatus writeByte(std::uint8_t byte) override;
  void close() override {}
  void documentComplete() override;
  void endDocument() override;
};

}  // namespace tavir::platform
