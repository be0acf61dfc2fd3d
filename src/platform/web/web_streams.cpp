/*
 * Passes the standard streams through to the host, gathering small writes until the next would
 * pass the bound or a flush is asked for.
 */
#include "platform/web/web_streams.h"

#include "platform/web/web_host.h"

namespace tavir::platform {
namespace {

void writeOut(std::string_view bytes) {
  tavir_host_write_output(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

WebStreams::WebStreams()
    : inputIsConsole_(tavir_host_is_console(0) != 0), outputIsConsole_(tavir_host_is_console(1) != 0) {}

std::optional<std::uint8_t> WebStreams::readByte() {
  const int byte = tavir_host_input_byte();
  if (byte < 0) return std::nullopt;
  return static_cast<std::uint8_t>(byte);
}

// The host takes every write: there is no failure to report.
StreamWriteResult WebStreams::writeBytes(std::string_view bytes) {
  // Earlier bytes leave first, which keeps the order. If the bound were 100, 80 gathered and 30
  // new would send the 80 and keep the 30.
  if (gathered_.size() + bytes.size() > standardOutputBound) flushOutput();
  if (bytes.size() > standardOutputBound) {
    writeOut(bytes);
    return {};
  }
  gathered_.append(bytes);
  return {};
}

StreamWriteResult WebStreams::flushOutput() {
  if (gathered_.empty()) return {};
  writeOut(gathered_);
  gathered_.clear();
  return {};
}

}  // namespace tavir::platform
