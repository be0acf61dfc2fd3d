#pragma once

#include "platform/platform.h"

namespace tavir::app {

// The title of the program's print jobs where a print spooler takes them.
inline constexpr const char* printJobTitle = "Satellite Aiming Chart";

// One whole run on the given devices: start-up, the dialogue, the closing
// sequence. The run ends in the system's endRun: on the real system that
// ends the process (the program entry's process end); on in-memory devices
// this returns the exit status.
int runProgram(platform::Platform& devices);

}  // namespace tavir::app
