#include "platform/rewrapping_terminals.h"

namespace tavir::platform {

bool rewrapsOnNarrowing(const std::vector<int>& attributes) {
  if (attributes.empty()) return false;
  const int version = attributes.size() > 1 ? attributes[1] : 0;
  const int options = attributes.size() > 2 ? attributes[2] : 0;
  switch (attributes[0]) {
    case 'S':  // GNU screen
    case 'T':  // tmux
    case 'U':  // rxvt-unicode
    case 65:   // VTE, as a VT525
      return true;
    case 1:  // kitty, as a VT220 of version 4000 and up; others say 1 too
      return version >= 4000;
    case 0:  // alacritty, as a VT100 with option 1; others say 0 too
      return options == 1 && version >= 1000;
    default:
      // xterm (41), mlterm (24) and the rest cut.
      return false;
  }
}

bool keepsNoHistory(const std::optional<std::vector<int>>& attributes, std::string_view term) {
  return !attributes && (term == "st" || term.starts_with("st-"));
}

}  // namespace tavir::platform
