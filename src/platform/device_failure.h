#pragma once

#include <string>

namespace tavir::platform {

// Why a device ended the run, for the one line on standard error that names
// it once the terminal has been given back: "<device>: <reason>".
struct DeviceFailure {
  std::string device;  // "printer /dev/lp0", "printer", "standard output"
  std::string reason;  // the system's reason, e.g. "Permission denied"

  std::string line() const { return device + ": " + reason; }
};

}  // namespace tavir::platform
