#pragma once

#include <string_view>

namespace tavir::platform {

// Writes all of `bytes` to `fd`: loops on short writes, retries EINTR and
// waits for room when the descriptor was left non-blocking by someone else.
// Returns 0, or the errno of the failure that stopped it.
int writeAll(int fd, std::string_view bytes);

}  // namespace tavir::platform
