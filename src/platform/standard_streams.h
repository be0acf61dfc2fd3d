#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavir::platform {

// The outcome of a write to standard output: 0, or the errno it failed with.
struct StreamWriteResult {
  int error = 0;
  bool ok() const { return error == 0; }
};

// Standard input and standard output as byte streams.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  virtual bool inputIsConsole() const = 0;
  virtual bool outputIsConsole() const = 0;
  // Waits for the next byte of standard input; nothing at its end.
  virtual std::optional<std::uint8_t> readByte() = 0;
  virtual StreamWriteResult writeBytes(std::string_view bytes) = 0;
};

}  // namespace tavir::platform
