#pragma once

#include "chart/look_angles.h"
#include "chart/run_state.h"
#include "chart/satellite_table.h"

namespace tavir::console {
class Console;
}

namespace tavir::chart {

// Clears the screen and draws the whole chart for the entered location, with
// a printed copy in screen-and-printer mode; the cursor ends after the last line.
// The printer is told when the printed copy is complete.
void produceChart(console::Console& console, const RunState& state);
// The form feed that closes a printed chart, and ends its document.
void ejectPrinterPage(console::Console& console);

void printScreenHeading(console::Console& console, const ObserverLocation& location);
void printPrinterHeading(console::Console& console, const ObserverLocation& location);
void printScreenRow(console::Console& console, const SatelliteEntry& satellite, const LookAngles& angles);
void printPrinterRow(console::Console& console, const SatelliteEntry& satellite, const LookAngles& angles);

}  // namespace tavir::chart
