#pragma once

namespace tavir::platform {

// The actions that every signal ending the process runs, after the terminal
// has been given back and before the process dies. Each must be
// async-signal-safe.
using EndingSignalHook = void (*)() noexcept;

// Whose action it is: each owner sets and clears its own. They run in this
// order: the print job's first, because it only closes or kills, and
// writing out standard output may have to wait for room.
enum class EndingSignalAction { printJob, standardStreams };

// Replaces the owner's action; nullptr removes it.
void setEndingSignalHook(EndingSignalAction owner, EndingSignalHook hook) noexcept;
// The standard streams' action.
void setEndingSignalHook(EndingSignalHook hook) noexcept;
// Runs every action that is set. Async-signal-safe.
void runEndingSignalHook() noexcept;

}  // namespace tavir::platform
