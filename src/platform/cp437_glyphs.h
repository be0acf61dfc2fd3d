#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavir::platform {

// The glyph a PC display shows for a byte, as UTF-8. Every byte has a
// printable glyph, so no cell can reach a terminal as a control code.
std::string_view cp437Glyph(std::uint8_t code);

// The byte whose glyph is this Unicode character, if there is one. Used for
// typed characters; the control-picture glyphs of 1..31 and 127 are not
// reverse-mapped because those bytes arrive as themselves.
std::optional<std::uint8_t> cp437FromCodePoint(char32_t codePoint);

}  // namespace tavir::platform
