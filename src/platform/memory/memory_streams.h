#pragma once

#include <string>

#include "platform/standard_streams.h"

namespace tavir::platform {

// Standard streams held in memory: scripted input bytes, captured output.
class MemoryStreams final : public StandardStreams {
 public:
  MemoryStreams(bool inputIsConsole, bool outputIsConsole)
      : inputIsConsole_(inputIsConsole), outputIsConsole_(outputIsConsole) {}

  void feedInput(std::string_view bytes) { input_.append(bytes); }
  // What has been written out; gathered bytes are not in it until a flush.
  const std::string& output() const { return output_; }
  const std::string& gathered() const { return gathered_; }
  // How many times bytes were written out (or a write was tried).
  int writeCount() const { return writeCount_; }
  // Every later write fails with this errno (0 makes writes succeed again).
  void failWritesWith(int error) { writeError_ = error; }

  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  std::optional<std::uint8_t> readByte() override;
  // Off unless asked for: every read counts as one that may wait.
  bool inputReadAhead() const override { return readAhead_ && readPosition_ < input_.size(); }
  void setInputReadAhead(bool on) { readAhead_ = on; }
  StreamWriteResult writeBytes(std::string_view bytes) override;
  StreamWriteResult flushOutput() override;

 private:
  StreamWriteResult writeOut(std::string_view bytes);

  bool inputIsConsole_;
  bool outputIsConsole_;
  std::string input_;
  std::size_t readPosition_ = 0;
  bool readAhead_ = false;
  std::string gathered_;
  std::string output_;
  int writeCount_ = 0;
  int writeError_ = 0;
};

}  // namespace tavir::platform
