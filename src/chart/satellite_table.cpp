#include "chart/satellite_table.h"

#include <array>

namespace tavir::chart {
namespace {

constexpr float endMarkerPosition = 999.0f;

// Chart order, not sorted by position. 383 is deliberately above 360.
// The one place of the list: its length follows from the rows (the manual
// page's count of them is checked against it by the tests).
constexpr auto satelliteRows = std::to_array<SatelliteEntry>({
    {350.0f, "ECS1"},
    {347.0f, "ECS2"},
    {338.3f, "GORIZONT 3"},
    {327.0f, "RADUGA I1"},
    {325.0f, "RADUGA 9"},
    {314.0f, "RADUGA 6"},
    {307.0f, "GORIZONT 5"},
    {383.0f, "INTELSAT V-F1"},
    {300.0f, "INTELSAT V-F7"},
    {298.0f, "INTELSAT V-F5"},
    {283.0f, "PALAPA A02"},
    {278.0f, "PALAPA A01"},
    {275.0f, "RADUGA 10"},
    {275.0f, "GORIZONT 6"},
    {270.0f, "GORIZONT 2"},
    {266.0f, "TAVIR 1B"},
    {252.0f, "PALAPA B01"},
    {247.0f, "PALAPA B02"},
    {242.0f, "PALAPA B03"},
    {231.0f, "SAKURA CS2A"},
    {226.0f, "SAKURA CS2B"},
    {187.0f, "INTELSAT 4A-F6"},
    {34.5f, "INTELSAT V-F2"},
    {31.0f, "INTELSAT 4A-F1"},
    {27.4f, "INTELSAT V-F2/F3"},
    {18.5f, "INTELSAT V-F6"},
    {14.5f, "GORIZONT 4"},
    {14.0f, "GORIZONT 7"},
    {11.45f, "SYMPHONIE 1"},
    {11.33f, "SYMPHONIE 2"},
    {1.0f, "INTELSAT 4-F8/F4"},
    {endMarkerPosition, "END"},
});

}  // namespace

void SatelliteTable::rewind() { cursor_ = 0; }

SatelliteEntry SatelliteTable::next() {
  const SatelliteEntry& row = satelliteRows[cursor_];
  if (cursor_ + 1 < satelliteRows.size()) {
    ++cursor_;
  }
  return row;
}

bool isEndMarker(const SatelliteEntry& entry) { return entry.orbitPosition == endMarkerPosition; }

}  // namespace tavir::chart
