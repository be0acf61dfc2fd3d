#pragma once

// The fault the faulty build of the extended rounding makes (tools/
// faulty_extended_rounding.cpp), chosen on the proof's command line.

namespace tavir::arithmetic::softExtended {

enum class RoundingFault { none, tiesAway, droppedSticky };
extern RoundingFault roundingFault;

}  // namespace tavir::arithmetic::softExtended
