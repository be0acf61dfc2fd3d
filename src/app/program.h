#pragma once

#include "console/termination.h"
#include "platform/platform.h"

namespace tavir::app {

// The title of the program's print jobs where a print spooler takes them.
inline constexpr const char* printJobTitle = "Satellite Aiming Chart";

// One whole run on the given devices: start-up, the dialogue, the closing
// sequence. However the run ends, it comes back here with its outcome, on
// the real devices as on the page's and in memory; the caller ends the
// process with it.
console::RunOutcome runProgram(platform::Platform& devices);

}  // namespace tavir::app
