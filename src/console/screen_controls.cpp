#include "console/screen_controls.h"

#include <bit>
#include <cstring>

namespace tavir::console {
namespace {

constexpr std::uint64_t eachByte = 0x0101010101010101ULL;
constexpr std::uint64_t highBits = 0x8080808080808080ULL;

// The high bit of each byte below 32, exact up to the lowest such byte (a
// borrow can mark bytes above it, which are never looked at).
std::uint64_t bytesBelow32(std::uint64_t word) { return (word - eachByte * 32) & ~word & highBits; }

}  // namespace

std::size_t findScreenControl(std::string_view text, std::size_t from) {
  std::size_t at = from;
  // Words of eight: only a byte below 32 can be a control. The lowest such
  // byte is looked at alone; if it is no control, the scan goes on after it.
  while (at + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    const std::uint64_t low = bytesBelow32(word);
    if (low == 0) {
      at += 8;
      continue;
    }
    const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(low) / 8);
    if (isScreenControl(static_cast<std::uint8_t>(text[candidate]))) return candidate;
    at = candidate + 1;
  }
  for (; at < text.size(); ++at) {
    if (isScreenControl(static_cast<std::uint8_t>(text[at]))) return at;
  }
  return text.size();
}

}  // namespace tavir::console
