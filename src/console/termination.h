#pragma once

#include <source_location>
#include <string>

#include "console/run_time_error.h"

namespace tavir::console {

class Console;

// Thrown by the end of every run once the closing sequence has run; only the
// program entry catches it, and returns the exit status.
struct RunEnded {
  int exitStatus;
};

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
