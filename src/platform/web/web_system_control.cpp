/*
 * Suspends the run through the host; a length of zero or less returns at once.
 */
#include "platform/web/web_system_control.h"

#include "platform/web/web_host.h"

namespace tavir::platform {

void WebSystemControl::pause(std::chrono::milliseconds length) {
  if (length.count() > 0) tavir_host_pause(static_cast<int>(length.count()));
}

}  // namespace tavir::platform
