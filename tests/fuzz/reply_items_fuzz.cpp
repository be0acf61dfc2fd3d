// Reply items: any reply of up to 255 bytes, read from any position, as
// prompted entry reads it item after item.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/reply_items.h"
#include "fuzz_check.h"

using tavir::console::ErrorNumber;
using tavir::console::Terminator;

namespace {

constexpr std::size_t longestReply = 255;

void readItemsFrom(std::string_view reply, std::size_t position) {
  // Each item moves on, so a reply has at most one item per byte and one more.
  for (std::size_t items = 0; items <= reply.size() + 1; ++items) {
    const tavir::console::TextItem text = tavir::console::readTextItem(reply, position);
    FUZZ_REQUIRE(text.next <= reply.size());
    FUZZ_REQUIRE(text.text.size() <= reply.size());
    FUZZ_REQUIRE(text.next >= position);

    const tavir::console::NumberItem number = tavir::console::readNumberItem(reply, position);
    if (number.error) {
      FUZZ_REQUIRE(*number.error == ErrorNumber::overflow || *number.error == ErrorNumber::typeMismatch);
    } else {
      FUZZ_REQUIRE(std::isfinite(number.value));
      FUZZ_REQUIRE(number.next <= reply.size());
      FUZZ_REQUIRE(number.next >= position);
    }

    if (text.terminator.kind != Terminator::Kind::comma) return;
    FUZZ_REQUIRE(text.next > position);
    position = text.next;
  }
  FUZZ_REQUIRE(!"an item did not move on");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > longestReply + 1) return -1;
  // The first byte picks the starting position, the rest is the reply.
  const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
  readItemsFrom(reply, data[0] % (reply.size() + 1));
  return 0;
}
