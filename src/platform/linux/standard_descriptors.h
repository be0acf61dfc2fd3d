#pragma once

namespace tavir::platform {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, so that a
// descriptor the program opens later (a pipe, the terminal) never stands in
// for a standard stream: a closed input reads as an empty one, a closed
// output swallows what is written. Call it before anything else is opened.
// Returns 0, or the errno of the failed open.
int openClosedStandardDescriptors();

}  // namespace tavir::platform
