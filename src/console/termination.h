#pragma once

#include <source_location>
#include <string>

#include "console/run_time_error.h"

namespace tavir::console {

class Console;

// Every end of the run runs the closing sequence, then hands the outcome to
// the system's endRun, which does not come back.

// Prepares the run: floating-point environment, break signal made inert,
// whether the standard streams are the console.
void startProgram(Console& console);

// The program's own end: nothing is shown, exit status 0.
[[noreturn]] void endProgram(Console& console);
// A break during line entry: "*Break*" at the cursor, exit status 0. The
// caller has moved the cursor to the end of the reply.
[[noreturn]] void reportBreak(Console& console);
// A fatal run-time error: a one-line report naming the error and the site
// the failing service was called from; exit status 255.
[[noreturn]] void reportFatalError(Console& console, ErrorNumber error, std::source_location site);

// "XXXX:XXXX": a stable name for a place in the program.
std::string formatSite(const std::source_location& site);

}  // namespace tavir::console
