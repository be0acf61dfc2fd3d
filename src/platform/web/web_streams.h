#pragma once

#include <string>

#include "platform/standard_streams.h"

namespace tavir::platform {

// Standard input and output as the host gives them: in the page both are
// its terminal; under node (the redirected runs) they are the process's
// own streams. Output is gathered up to the same bound as on Linux.
class WebStreams final : public StandardStreams {
 public:
  WebStreams();

  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  std::optional<std::uint8_t> readByte() override;
  // Every read counts as one that may wait: the output before it goes out.
  bool inputReadAhead() const override { return false; }
  StreamWriteResult writeBytes(std::string_view bytes) override;
  StreamWriteResult flushOutput() override;

 private:
  bool inputIsConsole_;
  bool outputIsConsole_;
  std::string gathered_;
};

}  // namespace tavir::platform
