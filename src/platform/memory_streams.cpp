/*
 * Plays back input bytes in order and appends each write straight to the captured output, unless a
 * set error refuses it.
 */
#include "platform/memory_streams.h"

namespace tavir::platform {

std::optional<std::uint8_t> MemoryStreams::readByte() {
  if (readPosition_ >= input_.size()) return std::nullopt;
  return static_cast<std::uint8_t>(input_[readPosition_++]);
}

StreamWriteResult MemoryStreams::writeBytes(std::string_view bytes) {
  if (writeError_ != 0) return {writeError_};
  output_.append(bytes);
  return {};
}

}  // namespace tavir::platform
