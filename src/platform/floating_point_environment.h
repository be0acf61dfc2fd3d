#pragma once

namespace tavir::platform {

// Sets the floating-point environment the run computes in: intermediate
// results with a 64-bit significand (on x87), rounding to nearest, every
// exception masked and no exception flag raised.
void setFloatingPointEnvironment();

}  // namespace tavir::platform
