#include "console/screen_controls.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tavir::console {
namespace {

std::size_t findByteByByte(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (isScreenControl(static_cast<std::uint8_t>(text[i]))) return i;
  }
  return text.size();
}

TEST(ScreenControls, TheControlsAndOnlyThem) {
  for (int c = 0; c < 256; ++c) {
    const bool expected = c == 7 || c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || (c >= 28 && c <= 31);
    EXPECT_EQ(isScreenControl(static_cast<std::uint8_t>(c)), expected) << c;
  }
}

// Every byte value at every place of a word, behind and before other bytes
// below 32 that are no controls, and bytes with the high bit set.
TEST(ScreenControls, EveryByteAtEveryPlace) {
  for (const char filler : {'a', '\0', '\x08', '\x1B', '\x80', '\xFF', '\xA0', ' '}) {
    for (std::size_t length = 0; length <= 20; ++length) {
      for (std::size_t place = 0; place < length; ++place) {
        for (int c = 0; c < 256; ++c) {
          std::string text(length, filler);
          text[place] = static_cast<char>(c);
          for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{9}}) {
            if (from > length) continue;
            ASSERT_EQ(findScreenControl(text, from), findByteByByte(text, from))
                << "filler " << int(filler) << " length " << length << " place " << place << " byte " << c;
          }
        }
      }
    }
  }
}

// The scan stops at the text's end even where controls follow it in memory
// (after one byte that is none), whatever bytes below 32 come last and
// wherever it starts.
TEST(ScreenControls, NothingPastTheEndIsSeen) {
  for (std::size_t length = 0; length <= 20; ++length) {
    for (const char last : {'\x06', '\x08', '\x1B', 'a', '\0'}) {
      std::string memory(length, 'x');
      if (length > 0) memory[length - 1] = last;
      if (length > 1) memory[length / 2] = '\x01';
      memory += 'y' + std::string(15, '\n');
      const std::string_view text(memory.data(), length);
      for (std::size_t from = 0; from <= length; ++from) {
        ASSERT_EQ(findScreenControl(text, from), length) << "length " << length << " from " << from;
      }
    }
  }
}

TEST(ScreenControls, RandomTextAgreesWithTheByteScan) {
  std::mt19937 random(14);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 64);
  for (int i = 0; i < 20000; ++i) {
    std::string text(static_cast<std::size_t>(length(random)), ' ');
    for (char& ch : text) ch = static_cast<char>(byte(random) % 3 == 0 ? byte(random) % 40 : byte(random));
    std::size_t from = 0;
    while (true) {
      const std::size_t found = findScreenControl(text, from);
      ASSERT_EQ(found, findByteByByte(text, from));
      if (found == text.size()) break;
      from = found + 1;
    }
  }
}

}  // namespace
}  // namespace tavir::console
