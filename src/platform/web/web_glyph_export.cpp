// The code-page-437 glyph table for the page's own text: the printer's
// bytes shown for print go through the same table as the screen's cells.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/cp437_glyphs.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* tavir_glyph(int code) {
  // Each glyph as a C string, made once: the page reads them as UTF-8.
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (int c = 0; c < 256; ++c)
      table[static_cast<std::size_t>(c)] = tavir::platform::cp437Glyph(static_cast<std::uint8_t>(c));
    return table;
  }();
  return glyphs[static_cast<std::size_t>(code & 0xFF)].c_str();
}
