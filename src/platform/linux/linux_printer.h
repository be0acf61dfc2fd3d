#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_failure.h"
#include "platform/printer_device.h"
#include "platform/printer_failure.h"

namespace tavir::platform {

// The printer channel on Linux: which device stands for the printer is
// chosen when the channel opens. Of the candidate paths the first that
// exists is the printer, a character device (CharacterDevicePrinter); the
// others are not tried even when that one cannot be opened. With none of
// them there, the system's print spooler may stand for the printer instead
// (SpoolerPrinter), if it names a default destination.
class LinuxPrinter final : public PrinterDevice {
 public:
  // The spooler as the printer of last resort, its jobs under this title.
  struct SpoolerFallback {
    std::string jobTitle;
  };
  static constexpr std::chrono::seconds standardWait{20};

  // `wait` bounds each byte and, with the spooler, lpstat's answer and lp's
  // work at the end.
  explicit LinuxPrinter(std::vector<std::string> candidatePaths, std::optional<SpoolerFallback> spooler = std::nullopt,
                        std::chrono::milliseconds wait = standardWait);
  ~LinuxPrinter() override;

  // Chooses the device; opening an open printer keeps the connection it has.
  PrinterStatus open() override;
  // Closing leaves the choice to the next open.
  void close() override;
  // The rest is the chosen device's, and nothing while the channel is closed.
  PrinterStatus writeByte(std::uint8_t byte) override {
    return device_ ? device_->writeByte(byte) : PrinterStatus::unavailable;
  }
  void documentComplete() override {
    if (device_) device_->documentComplete();
  }
  void endDocument() override {
    if (device_) device_->endDocument();
  }

  // The path in use, once open() has chosen one.
  const std::optional<std::string>& chosenPath() const { return chosenPath_; }
  // The first failure: of an open or a write (each also reported as its
  // status), or of a spooler job handed over (at a document's end or at
  // close), which nothing else reports.
  const std::optional<DeviceFailure>& failure() const { return failure_.first(); }

 private:
  // The device that stands for the printer, or why there is none.
  std::unique_ptr<PrinterDevice> choose();

  std::vector<std::string> candidatePaths_;
  std::optional<SpoolerFallback> spooler_;
  std::chrono::milliseconds wait_;
  std::optional<std::string> chosenPath_;
  // Before the device, which reports into it.
  PrinterFailure failure_;
  // Set while the channel is open.
  std::unique_ptr<PrinterDevice> device_;
};

}  // namespace tavir::platform
