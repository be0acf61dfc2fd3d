#pragma once

#include <source_location>
#include <string>

#include "console/run_time_error.h"

namespace tavir::console {

class Console;

// How a run ended: its exit status, and the errno of the standard output
// failure that ended it or met its last write (0 when there was none).
struct RunOutcome {
  int exitStatus = 0;
  int standardOutputError = 0;
};

// Every end of the run runs the closing sequence, and the outcome goes back
// to the program entry, which ends the process with it. Where the dialogue
// itself comes to its end (also where input ends at a key the dialogue
// itself waits for), the entry gets it as closeProgram's result; from
// anywhere deeper (a break, a fatal error, input that ends at a key deeper
// in the run) the run unwinds to the entry with this, which only the entry
// catches.
struct RunEnded {
  RunOutcome outcome;
};

// Prepares the run: floating-point environment, break signal made inert,
// whether the standard streams are the console.
void startProgram(Console& console);

// The program's own end, where the dialogue has come back to the entry:
// nothing is shown, exit status 0 unless a last write failed.
[[nodiscard]] RunOutcome closeProgram(Console& console);
// The same end deep in the run, which then unwinds to the entry.
[[noreturn]] void endProgram(Console& console);
// A break during line entry: "*Break*" at the cursor, exit status 0. The
// caller has moved the cursor to the end of the reply.
[[noreturn]] void reportBreak(Console& console);
// A fatal run-time error: a one-line report naming the error and the site
// the failing service was called from; exit status 255.
[[noreturn]] void reportFatalError(Console& console, ErrorNumber error, std::source_location site);

// Memory ran out somewhere in the run, which has unwound to the entry: the
// fatal report of "Out of memory" (error 7) and the closing sequence, as
// reportFatalError, without unwinding further. The entry has given back the
// reserve it kept for this, so that the report and the closing have room.
[[nodiscard]] RunOutcome reportOutOfMemory(Console& console, std::source_location site);

// "XXXX:XXXX": a stable name for a place in the program.
std::string formatSite(const std::source_location& site);

}  // namespace tavir::console
