#pragma once

#include "platform/platform.h"

namespace tavir::app {

// One whole run on the given devices: start-up, the dialogue, the closing
// sequence. The run ends in the system's endRun: on the real system that
// ends the process (the program entry's process end); on in-memory devices
// this returns the exit status.
int runProgram(platform::Platform& devices);

}  // namespace tavir::app
