#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tavir::platform {

// Whether a terminal, by its answer to the secondary device attributes
// request (its numbers: kind, version, options), is one that wraps its long
// lines anew when its window narrows, pushing the rows that no longer fit
// into its history, rather than cutting them. Only terminals known to do so
// count: an unknown one is taken to cut, which may leave copies in its
// history but never loses a row of the drawing.
bool rewrapsOnNarrowing(const std::vector<int>& attributes);

// Whether a terminal keeps no history of its own, so that the top rows it
// drops on a shrink are gone rather than scrolled back: st, which answers
// nothing to the secondary device attributes request (`attributes` empty,
// with its cursor report in) and is named in TERM as st or st-something.
// Both must hold: a terminal that answers, or one named otherwise, is taken
// to keep a history.
bool keepsNoHistory(const std::optional<std::vector<int>>& attributes, std::string_view term);

}  // namespace tavir::platform
