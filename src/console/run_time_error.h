#pragma once

#include <cstdint>
#include <string_view>

namespace tavir::console {

// The run-time errors this program can raise, by number.
enum class ErrorNumber : std::uint8_t {
  illegalFunctionCall = 5,
  overflow = 6,
  outOfMemory = 7,
  typeMismatch = 13,
  deviceTimeout = 24,
  deviceFault = 25,
  outOfPaper = 27,
  deviceIoError = 57,
  inputPastEndOfFile = 62,
  deviceUnavailable = 68,
  permissionDenied = 70,
  diskNotReady = 71,
  diskMediaError = 72,
};

// The fixed message of an error; "Unprintable error" for a number without one.
std::string_view errorText(ErrorNumber number);

}  // namespace tavir::console
