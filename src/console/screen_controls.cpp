/*
 * Tests byte by byte; a start at or past the end yields text.size() without reading anything.
 */
#include "console/screen_controls.h"

namespace tavir::console {

std::size_t findScreenControl(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (isScreenControl(static_cast<std::uint8_t>(text[at]))) return at;
  }
  return text.size();
}

}  // namespace tavir::console
