#pragma once

#include <string_view>

namespace tavir::platform {

// Writes "tavir: <message>" and a line end to standard error in one write.
// Standard error carries only the few lines the program promises there; a
// closed or failing standard error is ignored.
void writeErrorLine(std::string_view message);

}  // namespace tavir::platform
