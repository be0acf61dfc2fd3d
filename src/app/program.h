#pragma once

#include "platform/platform.h"

namespace tavir::app {

// One whole run on the given devices: start-up, the dialogue, the closing
// sequence. Returns the exit status.
int runProgram(platform::Platform& devices);

}  // namespace tavir::app
