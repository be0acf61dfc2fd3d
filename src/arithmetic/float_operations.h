#pragma once

namespace tavir::arithmetic {

// a - b and a * b of two floats, kept as a float: bit for bit the float
// roundedToFloat(ExtendedFloat(a) - b) and roundedToFloat(ExtendedFloat(a) * b)
// give, at the cost of a float operation rather than the extended type's
// (which on most targets is the software form). A float operation rounds
// the exact result once, to nearest; the extended steps round it to 64
// bits, then to the float. The product of two floats is exact in 64 bits,
// so that is one rounding too. The difference may be rounded twice, but
// rounding a sum of two p-bit numbers first to 2p + 2 bits or more never
// changes the p-bit result it then rounds to (S. A. Figueroa, "When is
// double rounding innocuous?", 1995), and 64 >= 2 * 24 + 2. Both overflow to
// an infinity from half an ulp above the largest float on. Operands that
// are not finite give what the x87 gives, NaNs to the bit (worked out on
// the floats' bits).
float differenceOfFloats(float a, float b);
float productOfFloats(float a, float b);

}  // namespace tavir::arithmetic
