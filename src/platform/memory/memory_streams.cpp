/*
 * Plays back input byte by byte and gathers output in a buffer that moves to the captured text on
 * a flush or when the next piece would pass the bound.
 */
#include "platform/memory/memory_streams.h"

namespace tavir::platform {

std::optional<std::uint8_t> MemoryStreams::readByte() {
  if (readPosition_ >= input_.size()) return std::nullopt;
  return static_cast<std::uint8_t>(input_[readPosition_++]);
}

StreamWriteResult MemoryStreams::writeBytes(std::string_view bytes) {
  StreamWriteResult result;
  // With 4000 bytes gathered, 96 more still fit; 97 force a flush first.
  if (gathered_.size() + bytes.size() > standardOutputBound) result = flushOutput();
  if (bytes.size() > standardOutputBound) {
    const StreamWriteResult direct = writeOut(bytes);
    // An error from the earlier flush wins, though the direct write was still tried.
    return result.ok() ? direct : result;
  }
  gathered_.append(bytes);
  return result;
}

StreamWriteResult MemoryStreams::flushOutput() {
  if (gathered_.empty()) return {};
  const StreamWriteResult result = writeOut(gathered_);
  gathered_.clear();
  return result;
}

StreamWriteResult MemoryStreams::writeOut(std::string_view bytes) {
  ++writeCount_;
  if (writeError_ != 0) return {writeError_};
  output_.append(bytes);
  return {};
}

}  // namespace tavir::platform
