/*
 * Maps an error number to its message by a switch over the enumerators; the views refer to string
 * literals, so they stay valid for the whole run.
 */
#include "console/run_time_error.h"

namespace tavir::console {

std::string_view errorText(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::illegalFunctionCall: return "Illegal function call";
    case ErrorNumber::overflow: return "Overflow";
    case ErrorNumber::outOfMemory: return "Out of memory";
    case ErrorNumber::typeMismatch: return "Type mismatch";
    case ErrorNumber::deviceTimeout: return "Device timeout";
    case ErrorNumber::deviceFault: return "Device fault";
    case ErrorNumber::outOfPaper: return "Out of paper";
    case ErrorNumber::deviceIoError: return "Device I/O error";
    case ErrorNumber::inputPastEndOfFile: return "Input past end of file";
    case ErrorNumber::deviceUnavailable: return "Device unavailable";
    case ErrorNumber::permissionDenied: return "Permission denied";
    case ErrorNumber::diskNotReady: return "Disk not ready";
    case ErrorNumber::diskMediaError: return "Disk-media error";
  }
  // Reached only by a value that is no enumerator, which a cast can produce. Without a default
  // case, compilers can warn when a new enumerator has no message.
  return "Unprintable error";
}

}  // namespace tavir::console
