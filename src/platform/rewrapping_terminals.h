#pragma once

#include <vector>

namespace tavir::platform {

// Whether a terminal, by its answer to the secondary device attributes
// request (its numbers: kind, version, options), is one that wraps its long
// lines anew when its window narrows, pushing the rows that no longer fit
// into its history, rather than cutting them. Only terminals known to do so
// count: an unknown one is taken to cut, which may leave copies in its
// history but never loses a row of the drawing.
bool rewrapsOnNarrowing(const std::vector<int>& attributes);

}  // namespace tavir::platform
