#pragma once

#include <optional>
#include <string>

#include "platform/device_failure.h"
#include "platform/printer_device.h"

namespace tavir::platform {

// The first failure of the printer channel, whichever device stands for the
// printer: of an open or a write (each also reported as its status), or of a
// spooler job handed over, which nothing else reports. Later ones are not
// kept: the first is the one the run ends with.
class PrinterFailure {
 public:
  // Gives `status` back, so that a failing call can return it.
  PrinterStatus record(PrinterStatus status, const std::string& device, std::string reason) {
    if (!first_) first_ = DeviceFailure{device, std::move(reason)};
    return status;
  }
  const std::optional<DeviceFailure>& first() const { return first_; }

 private:
  std::optional<DeviceFailure> first_;
};

}  // namespace tavir::platform
