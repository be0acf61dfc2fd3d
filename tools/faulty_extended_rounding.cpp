// The software extended type's rounding with a deliberate fault, linked in
// place of src/arithmetic/soft_extended_rounding.cpp into a build of the
// proof that must then find differences: ties rounded away from zero, or
// the sticky bits dropped. The program never links it.
//
// The true routine is compiled here under another name, and the faulty one
// hands it the bits the fault corrupts.
// NOLINTNEXTLINE(readability-identifier-naming): a name, not a macro of its own
#define roundedExtended exactRoundedExtended
#include "arithmetic/soft_extended_rounding.cpp"  // NOLINT(bugprone-suspicious-include): the routine itself
#undef roundedExtended

#include "rounding_fault.h"

namespace tavir::arithmetic::softExtended {

RoundingFault roundingFault = RoundingFault::none;

SoftExtendedFloat roundedExtended(bool negative, std::int32_t exponent, std::uint64_t significand,
                                  std::uint64_t extra) {
  switch (roundingFault) {
    case RoundingFault::tiesAway:
      if (extra == integerBit) extra |= 1;  // a tie taken for more than half
      break;
    case RoundingFault::droppedSticky: extra &= integerBit; break;
    case RoundingFault::none: break;
  }
  return exactRoundedExtended(negative, exponent, significand, extra);
}

}  // namespace tavir::arithmetic::softExtended
