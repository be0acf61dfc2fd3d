#pragma once

#include <cstddef>
#include <cstdint>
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
};

}  // namespace tavir::platform
