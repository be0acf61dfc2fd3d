#pragma once

#include "chart/run_state.h"

namespace tavir::console {
class Console;
}

namespace tavir::chart {

// Asks for the station's name, magnetic deviation, latitude and longitude
// (decimal degrees, or degrees, minutes and seconds) and fills `location`.
void enterLocation(console::Console& console, ObserverLocation& location);

}  // namespace tavir::chart
