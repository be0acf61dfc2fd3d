#pragma once

namespace tavir::arithmetic {

// x - n * y for the integer n that x / y truncates to, exactly (as fmod):
// the result has x's sign, is smaller than y in size, and is a float. For
// finite x and a finite, non-zero y.
float exactRemainder(float x, float y);

}  // namespace tavir::arithmetic
