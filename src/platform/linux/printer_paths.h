#pragma once

#include <array>
#include <string_view>

namespace tavir::platform {

// The printer devices, in the order they are tried; when none exists the
// print spooler's default destination takes the chart.
inline constexpr std::array<std::string_view, 2> printerDevicePaths{"/dev/lp0", "/dev/usb/lp0"};

}  // namespace tavir::platform
