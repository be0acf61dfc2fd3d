#pragma once

#include <array>

#include "platform/standard_streams.h"

namespace tavir::platform {

// Standard input and output of the process. Whether each is a terminal is
// decided once, at construction.
class LinuxStreams final : public StandardStreams {
 public:
  explicit LinuxStreams(int inputFd = 0, int outputFd = 1);

  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  // Reads ahead in chunks; a read error counts as the end of the input.
  std::optional<std::uint8_t> readByte() override;
  StreamWriteResult writeBytes(std::string_view bytes) override;

 private:
  int inputFd_;
  int outputFd_;
  bool inputIsConsole_;
  bool outputIsConsole_;
  std::array<char, 4096> buffer_{};
  std::size_t bufferStart_ = 0;
  std::size_t bufferEnd_ = 0;
  bool ended_ = false;
};

}  // namespace tavir::platform
