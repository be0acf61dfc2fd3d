// The key decoder as the terminal keyboard drives it: bytes arrive in bursts
// with any gaps between them; the decoder is asked again after every burst
// and whenever it may have timed out.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "fuzz_check.h"
#include "platform/key_decoder.h"

using std::chrono::milliseconds;
using tavir::platform::decodeKey;
using tavir::platform::escapeTimeout;
using tavir::platform::KeyDecode;
using tavir::platform::longestHeldSequence;

namespace {

// The bytes received and not yet decoded, each with its arrival time.
struct Pending {
  std::string bytes;
  std::deque<milliseconds> arrived;
};

// Decodes until the decoder waits. Every answer either consumes input, or
// waits within the time and the room a key may take.
void decodeWhatWaits(Pending& pending, milliseconds now) {
  while (!pending.bytes.empty()) {
    const milliseconds since = now - pending.arrived.front();
    const KeyDecode decode = decodeKey(pending.bytes, since);
    if (decode.kind == KeyDecode::Kind::needMore) {
      FUZZ_REQUIRE(since < escapeTimeout);
      FUZZ_REQUIRE(pending.bytes.size() <= longestHeldSequence);
      FUZZ_REQUIRE(decode.consumed == 0);
      return;
    }
    FUZZ_REQUIRE(decode.consumed >= 1 && decode.consumed <= pending.bytes.size());
    pending.bytes.erase(0, decode.consumed);
    pending.arrived.erase(pending.arrived.begin(),
                          pending.arrived.begin() + static_cast<std::ptrdiff_t>(decode.consumed));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Pending pending;
  milliseconds now{0};
  while (input.remaining_bytes() > 0) {
    now += milliseconds(input.ConsumeIntegralInRange(0, 80));
    const std::string burst = input.ConsumeRandomLengthString(16);
    pending.bytes += burst;
    pending.arrived.insert(pending.arrived.end(), burst.size(), now);
    decodeWhatWaits(pending, now);
  }
  // Once the time is up everything held is decoded or dropped.
  decodeWhatWaits(pending, now + escapeTimeout);
  FUZZ_REQUIRE(pending.bytes.empty());
  return 0;
}
