#pragma once

#include <cstddef>
#include <string_view>

namespace tavir::chart {

// One row of the built-in satellite list. The position is in degrees counted
// westward, on the same scale as the station's longitude.
struct SatelliteEntry {
  float orbitPosition;
  std::string_view name;
};

// The fixed satellite list in chart order, closed by an end-marker row, read
// through a forward-only cursor.
class SatelliteTable {
 public:
  // Places the cursor before the first row.
  void rewind();
  // Returns the row under the cursor, then advances. Once the end-marker row
  // is reached the cursor stays on it, so reading never runs off the list.
  SatelliteEntry next();

 private:
  std::size_t cursor_ = 0;
};

// True for the row that closes the list (position exactly 999).
bool isEndMarker(const SatelliteEntry& entry);

}  // namespace tavir::chart
