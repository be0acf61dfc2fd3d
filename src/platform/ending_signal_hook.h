#pragma once

namespace tavir::platform {

// One action that every signal ending the process runs, after the terminal
// has been given back and before the process dies: the standard streams use
// it to write out what they have gathered. It must be async-signal-safe.
using EndingSignalHook = void (*)() noexcept;

// Replaces the action; nullptr removes it.
void setEndingSignalHook(EndingSignalHook hook) noexcept;
// Runs the action, if any. Async-signal-safe.
void runEndingSignalHook() noexcept;

}  // namespace tavir::platform
