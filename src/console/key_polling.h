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

// As waitForKey, the key going to `key`; but where redirected input has
// ended, false instead of ending the run from there: for a wait of the
// dialogue's own, which then comes to its end by returning, as at the space
// bar. The run ends the same way, with nothing to unwind.
bool waitForKeyUnlessInputEnds(Console& console, std::string& key);

}  // namespace tavir::console
