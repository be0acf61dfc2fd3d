#include "console/standard_output.h"

#include <cerrno>

namespace tavir::console {
namespace {

// A failed write to standard output is ignored unless the system reports
// a device fault behind it: then data would be lost silently.
bool isDeviceFailure(int error) { return error == EIO || error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

void StandardOutput::flush(Flush what) {
  if (what != Flush::beforeReadingInput || !streams_.inputReadAhead()) {
    noteWrite(streams_.flushOutput());
  }
  if (what != Flush::standardOutput) display_.flush();
}

void StandardOutput::noteWrite(platform::StreamWriteResult result) {
  if (result.ok() || !isDeviceFailure(result.error)) return;
  if (error_ == 0) error_ = result.error;
  ending_.outputFailed();
}

}  // namespace tavir::console
