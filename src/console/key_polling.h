#pragma once

#include <string>

namespace tavir::console {

class Console;

// Drops the held key and everything in the keyboard buffer.
void discardWaitingKeys(Console& console);

// The key waiting, if any, without echo: empty, one character, or code 0 and
// the scan code for an extended key (two codes 0 for the break key). With
// standard input redirected it reads one byte, and ends the run at its end.
std::string pollKey(Console& console);

// The next key, waiting for it as long as it takes, in pollKey's form. The
// wait costs nothing: it sleeps until a key arrives (a resize still repaints
// meanwhile). With standard input redirected it reads one byte, as pollKey.
std::string waitForKey(Console& console);

}  // namespace tavir::console
