/*
 * Checks the built-in satellite list against a full copy of its rows, and the cursor that reads
 * it. A pass is rewind(), then next() until isEndMarker() says stop; the marker is itself a row
 * that next() returns, and the cursor stays on it. Further tests compare the row count with the
 * number given in the documents, and make sure that rows at the same position lead to the same
 * angles.
 */
#include "chart/satellite_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "chart/angle_constants.h"
#include "chart/look_angles.h"

namespace tavir::chart {
namespace {

struct ExpectedRow {
  float orbitPosition;
  std::string_view name;
};

// The order is part of what is checked, and it isn't sorted by position: 383 stands between 307
// and 300 and is kept as it is, not brought down to 23. Tests below pick rows by index, so a row
// added or moved here shifts those too.
constexpr ExpectedRow chartOrder[] = {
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
};

// Reads from wherever the cursor is, so callers rewind first to get the full list. The marker is
// consumed but not returned. The guard turns a table without a marker into a test failure instead
// of an endless loop.
std::vector<SatelliteEntry> readUpToEndMarker(SatelliteTable& table) {
  std::vector<SatelliteEntry> rows;
  for (int guard = 0; guard < 100; ++guard) {
    SatelliteEntry row = table.next();
    if (isEndMarker(row)) return rows;
    rows.push_back(row);
  }
  ADD_FAILURE() << "no end marker within 100 rows";
  return rows;
}

TEST(SatelliteTable, ListsTheSatellitesInChartOrderThenTheEndMarker) {
  SatelliteTable table;
  table.rewind();
  for (std::size_t index = 0; index < std::size(chartOrder); ++index) {
    SatelliteEntry row = table.next();
    EXPECT_EQ(row.orbitPosition, chartOrder[index].orbitPosition) << "row " << index + 1;
    EXPECT_EQ(row.name, chartOrder[index].name) << "row " << index + 1;
    EXPECT_FALSE(isEndMarker(row)) << "row " << index + 1;
    EXPECT_GE(row.name.size(), 1u);
    EXPECT_LE(row.name.size(), 16u) << row.name;  // ends before the next chart column
  }
  // The loop has used up the satellites, so this call has to meet the marker.
  SatelliteEntry marker = table.next();
  EXPECT_TRUE(isEndMarker(marker));
  EXPECT_EQ(marker.orbitPosition, 999.0f);
  EXPECT_EQ(marker.name, "END");
}

TEST(SatelliteTable, InexactPositionsAreTheNearestFloats) {
  SatelliteTable table;
  table.rewind();
  std::vector<SatelliteEntry> rows = readUpToEndMarker(table);
  ASSERT_EQ(rows.size(), 31u);
  // Comparing the bits pins the stored float itself. Neither 338.3 nor 11.45 can be held exactly.
  // Index 2 is the third row, index 28 the twenty-ninth.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(rows[2].orbitPosition), 0x43A92666u);   // 338.3
  EXPECT_EQ(std::bit_cast<std::uint32_t>(rows[28].orbitPosition), 0x41373333u);  // 11.45
}

// The manual page says how many satellites the table holds, and so may the
// README: as "table of N satellites", N being the rows before the end marker
// (the words may break across lines).
TEST(SatelliteTable, TheDocumentsCountTheRowsOfTheTable) {
  SatelliteTable table;
  table.rewind();
  // Counted from the table itself, so a new satellite makes this test fail until the documents are
  // changed as well.
  const std::string count = std::to_string(readUpToEndMarker(table).size());
  for (const char* document : {"/doc/tavir.1.in", "/README.md"}) {
    std::ifstream file(std::string(TAVIR_SOURCE_DIR) + document);
    ASSERT_TRUE(file) << document;
    std::vector<std::string> words;
    // Reading with >> splits at any white space, so a phrase broken across lines still gives four
    // words in a row.
    for (std::string word; file >> word;) words.push_back(word);
    int found = 0;
    // The phrase is four words long. Writing the bound as at + 3 < size keeps the last access
    // inside and also holds for a file of fewer than four words, where size() - 3 would wrap
    // around.
    for (std::size_t at = 0; at + 3 < words.size(); ++at) {
      // rfind with position 0 tests for a prefix, so "satellites," or "satellites." matches too.
      if (words[at] != "table" || words[at + 1] != "of" || words[at + 3].rfind("satellites", 0) != 0) continue;
      EXPECT_EQ(words[at + 2], count) << document;
      ++found;
    }
    // The manual page must give the count at least once. The README may leave it out, but a count
    // it does give has to be right.
    if (std::string_view(document) == "/doc/tavir.1.in") {
      EXPECT_GE(found, 1) << "the manual page gives no count";
    }
  }
}

TEST(SatelliteTable, CursorStopsOnTheEndMarker) {
  SatelliteTable table;
  table.rewind();
  ASSERT_EQ(readUpToEndMarker(table).size(), 31u);
  // The first marker was consumed by the helper; further calls return it again and don't run past
  // the end.
  for (int extra = 0; extra < 3; ++extra) {
    SatelliteEntry row = table.next();
    EXPECT_TRUE(isEndMarker(row));
    EXPECT_EQ(row.name, "END");
  }
}

TEST(SatelliteTable, RewindStartsAgainFromTheFirstRow) {
  SatelliteTable table;
  table.rewind();
  std::vector<SatelliteEntry> first = readUpToEndMarker(table);
  // The cursor stands on the end marker here; without this call the second pass would come back
  // empty.
  table.rewind();
  std::vector<SatelliteEntry> second = readUpToEndMarker(table);
  ASSERT_EQ(first.size(), 31u);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t index = 0; index < first.size(); ++index) {
    EXPECT_EQ(second[index].orbitPosition, first[index].orbitPosition);
    EXPECT_EQ(second[index].name, first[index].name);
  }

  // Rewinding part-way through a pass also starts from row 1.
  table.rewind();
  // Two rows are read and dropped, so without the rewind the next one would be the third, GORIZONT
  // 3.
  table.next();
  table.next();
  table.rewind();
  EXPECT_EQ(table.next().name, "ECS1");
}

// The position alone decides, whatever the name. The two nextafter values are the floats directly
// below and above 999, so a comparison with a tolerance would fail here.
TEST(SatelliteTable, EndMarkerIsExactly999) {
  EXPECT_TRUE(isEndMarker({999.0f, "anything"}));
  EXPECT_FALSE(isEndMarker({std::nextafter(999.0f, 0.0f), "END"}));
  EXPECT_FALSE(isEndMarker({std::nextafter(999.0f, 2000.0f), "END"}));
  EXPECT_FALSE(isEndMarker({-999.0f, "END"}));
}

TEST(SatelliteTable, RowsSharingAPositionGetTheSameAngles) {
  SatelliteTable table;
  table.rewind();
  std::vector<SatelliteEntry> rows = readUpToEndMarker(table);
  ASSERT_EQ(rows.size(), 31u);
  // These are references into rows, which must not grow or be reassigned while they are in use.
  const SatelliteEntry& raduga = rows[12];
  const SatelliteEntry& gorizont = rows[13];
  EXPECT_EQ(raduga.name, "RADUGA 10");
  EXPECT_EQ(gorizont.name, "GORIZONT 6");
  ASSERT_EQ(raduga.orbitPosition, gorizont.orbitPosition);

  // Each station is latitude, longitude and deviation in degrees. The second one lies at 275, the
  // same value as the shared position, which covers the case of a satellite on the station's own
  // meridian.
  const float stations[][3] = {{32.0f, 97.0f, 9.0f}, {45.0f, 275.0f, 0.0f}, {51.5f, 0.1f, 5.0f}};
  for (const auto& station : stations) {
    // Only the latitude is converted: computeLookAngles takes it in radians, but longitude and
    // deviation in degrees.
    const float latitudeRadians = station[0] * degreesToRadians;
    LookAngles a = computeLookAngles(latitudeRadians, station[1], station[2], raduga.orbitPosition);
    LookAngles b = computeLookAngles(latitudeRadians, station[1], station[2], gorizont.orbitPosition);
    // Equal inputs must give equal floats, so no tolerance is needed.
    EXPECT_EQ(a.elevation, b.elevation);
    EXPECT_EQ(a.trueAzimuth, b.trueAzimuth);
    EXPECT_EQ(a.magneticAzimuth, b.magneticAzimuth);
    EXPECT_EQ(a.visible, b.visible);
  }
}

}  // namespace
}  // namespace tavir::chart
