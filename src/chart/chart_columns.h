#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavir::chart {

// One column of the chart: its words on the two heading lines, where each
// starts, and where a row's field starts. Columns count from 1; a column
// with no word on a heading line has an empty one there.
struct ChartColumn {
  std::string_view heading;
  std::int16_t headingAt;
  std::string_view subheading;
  std::int16_t subheadingAt;
  std::int16_t fieldAt;
};

// The chart's columns, left to right: the screen's rows, the printer's rows
// and both forms' column headings all follow this table. The name's field is
// the row's start.
inline constexpr ChartColumn nameColumn{"Satellite", 1, "", 1, 1};
inline constexpr ChartColumn orbitColumn{"Assigned", 15, "Orbit", 16, 17};
inline constexpr ChartColumn trueAzimuthColumn{"Azimuth", 30, "True", 31, 31};
inline constexpr ChartColumn magneticAzimuthColumn{"Azimuth", 45, "Magnetic", 45, 46};
inline constexpr ChartColumn elevationColumn{"Elevation", 60, "", 1, 62};
inline constexpr std::array chartColumns{nameColumn, orbitColumn, trueAzimuthColumn, magneticAzimuthColumn,
                                         elevationColumn};

// Where the heading's lines above the columns start (the title on the
// printer, the station's place on both).
inline constexpr std::int16_t headingColumn = 15;

}  // namespace tavir::chart
