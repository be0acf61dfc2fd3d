/*
 * Gathers prefix, message and line end in one string before a single writeAll, whose result is
 * dropped.
 */
#include "platform/linux/standard_error.h"

#include <unistd.h>

#include <string>

#include "platform/linux/fd_io.h"

namespace tavir::platform {

void writeErrorLine(std::string_view message) {
  std::string line = "tavir: ";
  line += message;
  line += '\n';
  (void)writeAll(STDERR_FILENO, line);
}

}  // namespace tavir::platform
