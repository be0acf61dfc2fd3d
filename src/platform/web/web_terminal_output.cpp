/*
 * Hands all the bytes to the host in one call and always returns 0.
 */
#include "platform/web/web_terminal_output.h"

#include <cstdint>

#include "platform/web/web_host.h"

namespace tavir::platform {

int WebTerminalOutput::writeAll(std::string_view bytes) {
  tavir_host_write_terminal(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace tavir::platform
