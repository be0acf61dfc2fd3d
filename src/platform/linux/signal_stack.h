#pragma once

namespace tavir::platform {

// A stack of the program's own for signal handlers (sigaltstack), so that a
// handler still runs when the fault it handles is an overflow of the main
// stack. Handlers that want it are installed with SA_ONSTACK.
//
// An alternate stack that is already in place (a sanitizer's) is kept.
void useSignalStack();
// Takes the program's stack away again, if useSignalStack put it in place.
void leaveSignalStack();

}  // namespace tavir::platform
