#pragma once

#include <optional>

#include "arithmetic/extended_float.h"

namespace tavir::arithmetic {

// Rounded once to the nearest double, ties to even, denormals included, as
// x87's store to double precision does; nothing from half an ulp above the
// largest double on, and for an infinity or a NaN. Worked out on the value's
// words, so every target gives the same bits.
std::optional<double> roundedToDouble(ExtendedFloat value);

}  // namespace tavir::arithmetic
