#pragma once

#include <string>

namespace tavir::chart {

enum class OutputMode { screenOnly, screenAndPrinter };

// The receiving station, as entered.
struct ObserverLocation {
  std::string locationName;
  float magneticDeviation = 0;
  float latitudeDegrees = 0;
  float latitudeRadians = 0;
  // On the westward scale of the satellite positions; never in radians.
  float longitudeDegrees = 0;
};

// The run's variables; nothing is reset between charts.
struct RunState {
  std::string continueReply;
  ObserverLocation location;
  std::string lastKey;
  OutputMode outputMode = OutputMode::screenOnly;
};

}  // namespace tavir::chart
