#pragma once

#include <array>
#include <atomic>

#include "platform/linux/process_signals.h"
#include "platform/standard_streams.h"

namespace tavir::platform {

// Standard output that is not the terminal (a file or a pipe; the terminal
// is drawn in bursts of its own) gathers up to four pages before a write:
// against one page, a hundred charts cost 5% less and a thousand 15%, and
// each page counts in the resident set only once it fills.
inline constexpr std::size_t redirectedOutputBound = 16 * 1024;

// Standard input and output of the process. Whether each is a terminal is
// decided once, at construction. Output is gathered in a fixed buffer; while
// the streams live, a signal that ends the process writes out what is there
// (its ending-signal action), so nothing gathered is lost.
class LinuxStreams final : public StandardStreams, private EndingSignalAction {
 public:
  explicit LinuxStreams(int inputFd = 0, int outputFd = 1);
  ~LinuxStreams() override;
  LinuxStreams(const LinuxStreams&) = delete;
  LinuxStreams& operator=(const LinuxStreams&) = delete;

  bool inputIsConsole() const override { return inputIsConsole_; }
  bool outputIsConsole() const override { return outputIsConsole_; }
  // Reads ahead in chunks; a read error counts as the end of the input.
  std::optional<std::uint8_t> readByte() override;
  bool inputReadAhead() const override { return bufferStart_ != bufferEnd_; }
  StreamWriteResult writeBytes(std::string_view bytes) override;
  StreamWriteResult flushOutput() override;

 private:
  // Appends bytes that fit after `length` gathered ones.
  void gather(std::size_t length, std::string_view bytes);
  // Writes out what is gathered and not yet written. Async-signal-safe.
  void atEndingSignal() noexcept override;

  int inputFd_;
  int outputFd_;
  bool inputIsConsole_;
  bool outputIsConsole_;
  std::array<char, 4096> buffer_{};
  std::size_t bufferStart_ = 0;
  std::size_t bufferEnd_ = 0;
  bool ended_ = false;
  // gathered_[written_, gatheredLength_) is still to go out. Each index is
  // stored (release) only after the bytes it covers are in place or out, so
  // a signal handler that loads them sees whole bytes and never writes one
  // twice.
  std::array<char, redirectedOutputBound> gathered_;
  std::atomic<std::size_t> written_{0};
};

}  // namespace tavir::platform
