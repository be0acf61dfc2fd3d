/*
 * Checks both directions of the code page 437 mapping: each of the 256 byte values gives a
 * non-empty glyph that does not begin with a control code, and a typed code point gives its byte
 * or nullopt. The directions are not mirror images: byte 127 shows as U+2302, yet U+007F maps to
 * no byte.
 */
#include "platform/cp437_glyphs.h"

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

TEST(Cp437Glyphs, NoByteRendersAsAControlCode) {
  for (int code = 0; code < 256; ++code) {
    std::string_view glyph = cp437Glyph(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(glyph.empty()) << code;
    const auto first = static_cast<unsigned char>(glyph[0]);
    // Sent raw, such a byte would make a terminal act instead of showing a picture.
    EXPECT_FALSE(first < 0x20 || first == 0x7F) << "C0 or DEL for byte " << code;
    // U+0080..U+009F are C1 controls; in UTF-8 they are C2 80..C2 9F.
    EXPECT_FALSE(glyph.size() == 2 && first == 0xC2 && static_cast<unsigned char>(glyph[1]) < 0xA0)
        << "C1 control for byte " << code;
  }
}

TEST(Cp437Glyphs, KnownGlyphs) {
  EXPECT_EQ(cp437Glyph(1), "\u263A");
  EXPECT_EQ(cp437Glyph(7), "\u2022");
  EXPECT_EQ(cp437Glyph(27), "\u2190");
  EXPECT_EQ(cp437Glyph('A'), "A");
  EXPECT_EQ(cp437Glyph(127), "\u2302");
  EXPECT_EQ(cp437Glyph(128), "\u00C7");
  EXPECT_EQ(cp437Glyph(196), "\u2500");
  EXPECT_EQ(cp437Glyph(225), "\u00DF");
  EXPECT_EQ(cp437Glyph(254), "\u25A0");
}

TEST(Cp437Glyphs, TypedCharactersMapBackToTheirByte) {
  EXPECT_EQ(cp437FromCodePoint(U'a'), 'a');
  EXPECT_EQ(cp437FromCodePoint(U'\u00E9'), 130);           // é
  EXPECT_EQ(cp437FromCodePoint(U'\u00B0'), 248);           // °
  EXPECT_EQ(cp437FromCodePoint(U'\u20AC'), std::nullopt);  // € has no PC glyph
  EXPECT_EQ(cp437FromCodePoint(U'\x7F'), std::nullopt);
}

}  // namespace
}  // namespace tavir::platform
