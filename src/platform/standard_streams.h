#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace tavir::platform {

// The outcome of a write to standard output: 0, or the errno it failed with.
struct StreamWriteResult {
  int error = 0;
  bool ok() const { return error == 0; }
};

// Standard output gathers at most this many bytes before they go out, in
// the in-memory and page systems: one page. (The Linux streams gather more,
// linux_streams.h says why.)
inline constexpr std::size_t standardOutputBound = 4 * 1024;

// Standard input and standard output as byte streams. Output is gathered
// and written out by flushOutput, or as soon as it would pass the bound of
// the streams.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  virtual bool inputIsConsole() const = 0;
  virtual bool outputIsConsole() const = 0;
  // Waits for the next byte of standard input; nothing at its end.
  virtual std::optional<std::uint8_t> readByte() = 0;
  // Whether the next readByte is answered from bytes already read ahead, so
  // that it cannot wait.
  virtual bool inputReadAhead() const = 0;
  // Gathers bytes for standard output. When they would pass the bound, what
  // was gathered is written out first (and bytes that alone pass it go out
  // at once): the result is that of the write, ok when none was needed.
  virtual StreamWriteResult writeBytes(std::string_view bytes) = 0;
  // Writes out what was gathered. A failure drops it.
  virtual StreamWriteResult flushOutput() = 0;

  // Gathers the bytes in place if they fit in the streams' gathering area,
  // and says whether they did; writeBytes takes the rest. Inline: most of
  // what the console writes is a few bytes at a time.
  bool gatherFitting(std::string_view bytes) {
    const std::size_t length = gatheredLength_.load(std::memory_order_relaxed);
    if (bytes.size() > gatheringCapacity_ - length) return false;
    copyBytes(gatheringArea_ + length, bytes);
    gatheredLength_.store(length + bytes.size(), std::memory_order_release);
    return true;
  }

 protected:
  StandardStreams() = default;
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // Streams that gather in a buffer of their own name it here, and keep its
  // length in gatheredLength_, which is stored (release) only once the bytes
  // it covers are in place. Without an area, every write takes writeBytes.
  // Up to 16 bytes in two overlapping moves of a fixed size, which the
  // compiler makes into plain loads and stores; more through memcpy.
  static void copyBytes(char* to, std::string_view bytes) {
    const char* from = bytes.data();
    const std::size_t n = bytes.size();
    if (n > 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }
  void useGatheringArea(char* area, std::size_t capacity) {
    gatheringArea_ = area;
    gatheringCapacity_ = capacity;
  }
  std::atomic<std::size_t> gatheredLength_{0};

 private:
  char* gatheringArea_ = nullptr;
  std::size_t gatheringCapacity_ = 0;
};

}  // namespace tavir::platform
