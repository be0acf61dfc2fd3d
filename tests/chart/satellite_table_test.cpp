/*
 * Checks a satellite table that is read through a cursor: rewind() puts it at the first row,
 * next() hands out one row per call, and a row at position 999 marks the end. The rows are
 * compared with a recorded chart session, with exact float bit patterns, and with the row count
 * quoted in the documents. Further tests pin down the cursor at the end and after a rewind, the
 * exactness of the marker, and equal look angles for two rows on one position. Tests that read the
 * table build their own and rewind it first, so no cursor position carries over between them.
 */
#include "chart/satellite_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "chart/angle_constants.h"
#include "chart/look_angles.h"
#include "support/chart_transcripts.h"

namespace tavir::chart {
namespace {

// Reads from wherever the cursor stands, so callers rewind first to get the whole table. The
// marker is consumed but not returned. The guard allows 100 calls, so at most 99 rows can precede
// the marker; beyond that the test fails instead of looping forever.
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

// The golden session is the independent record of the table: each chart
// row gives a name (columns 1-16) and a position (columns 17-21, "###.#").
TEST(SatelliteTable, ListsTheSatellitesInChartOrderThenTheEndMarker) {
  const std::vector<std::string> expected = testing::dallasScreenRows();
  ASSERT_FALSE(expected.empty());
  SatelliteTable table;
  table.rewind();
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE("row " + std::to_string(index + 1));
    SatelliteEntry row = table.next();
    ASSERT_FALSE(isEndMarker(row));
    std::string name = expected[index].substr(0, 16);
    // For an all-blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(row.name, name);
    char position[16];
    // Width 5 pads on the left as the chart does. One decimal hides small errors: the float for
    // 11.45 lies just below it and prints as " 11.4", which is why exact bits are checked
    // separately.
    std::snprintf(position, sizeof position, "%5.1f", static_cast<double>(row.orbitPosition));
    EXPECT_EQ(position, expected[index].substr(16, 5));
    EXPECT_GE(row.name.size(), 1u);
    EXPECT_LE(row.name.size(), 16u) << row.name;  // ends before the next chart column
  }
  // The marker has to follow the last recorded row directly, so a surplus table row fails here.
  SatelliteEntry marker = table.next();
  EXPECT_TRUE(isEndMarker(marker));
  EXPECT_EQ(marker.orbitPosition, 999.0f);
  EXPECT_EQ(marker.name, "END");
}

// Positions with a decimal fraction are the floats nearest to their decimals.
TEST(SatelliteTable, InexactPositionsAreTheNearestFloats) {
  SatelliteTable table;
  table.rewind();
  std::vector<std::uint32_t> words;
  for (const SatelliteEntry& row : readUpToEndMarker(table))
    words.push_back(std::bit_cast<std::uint32_t>(row.orbitPosition));
  EXPECT_NE(std::find(words.begin(), words.end(), 0x43A92666u), words.end());  // 338.3
  EXPECT_NE(std::find(words.begin(), words.end(), 0x41373333u), words.end());  // 11.45
}

// The manual page says how many satellites the table holds, and so may the
// README: as "table of N satellites", N being the rows before the end marker
// (the words may break across lines).
TEST(SatelliteTable, TheDocumentsCountTheRowsOfTheTable) {
  SatelliteTable table;
  table.rewind();
  const std::string count = std::to_string(readUpToEndMarker(table).size());
  for (const char* document : {"/doc/tavir.1.in", "/README.md"}) {
    std::ifstream file(std::string(TAVIR_SOURCE_DIR) + document);
    ASSERT_TRUE(file) << document;
    std::vector<std::string> words;
    for (std::string word; file >> word;) words.push_back(word);
    int found = 0;
    // Written as at + 3 < size because size() - 3 would wrap around for a file of fewer than three
    // words.
    for (std::size_t at = 0; at + 3 < words.size(); ++at) {
      // The last word is matched by prefix, so "satellites." or "satellites," counts too.
      if (words[at] != "table" || words[at + 1] != "of" || words[at + 3].rfind("satellites", 0) != 0) continue;
      EXPECT_EQ(words[at + 2], count) << document;
      ++found;
    }
    if (std::string_view(document) == "/doc/tavir.1.in") {
      EXPECT_GE(found, 1) << "the manual page gives no count";
    }
  }
}

TEST(SatelliteTable, CursorStopsOnTheEndMarker) {
  SatelliteTable table;
  table.rewind();
  ASSERT_EQ(readUpToEndMarker(table).size(), testing::dallasScreenRows().size());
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
  table.rewind();
  std::vector<SatelliteEntry> second = readUpToEndMarker(table);
  // Equal sizes keep second[index] in range below.
  ASSERT_EQ(first.size(), testing::dallasScreenRows().size());
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t index = 0; index < first.size(); ++index) {
    EXPECT_EQ(second[index].orbitPosition, first[index].orbitPosition);
    EXPECT_EQ(second[index].name, first[index].name);
  }

  // Rewinding part-way through a pass also starts from row 1.
  table.rewind();
  table.next();
  table.next();
  table.rewind();
  EXPECT_EQ(table.next().name, first.front().name);
}

TEST(SatelliteTable, EndMarkerIsExactly999) {
  EXPECT_TRUE(isEndMarker({999.0f, "anything"}));
  // The floats next to 999 are about 0.00006 away, so the comparison can have no tolerance, and
  // the name plays no part.
  EXPECT_FALSE(isEndMarker({std::nextafter(999.0f, 0.0f), "END"}));
  EXPECT_FALSE(isEndMarker({std::nextafter(999.0f, 2000.0f), "END"}));
  EXPECT_FALSE(isEndMarker({-999.0f, "END"}));
}

TEST(SatelliteTable, RowsSharingAPositionGetTheSameAngles) {
  SatelliteTable table;
  table.rewind();
  std::vector<SatelliteEntry> rows = readUpToEndMarker(table);
  // The table holds one pair of neighbours on the same position.
  const auto pair = std::adjacent_find(rows.begin(), rows.end(), [](const SatelliteEntry& a, const SatelliteEntry& b) {
    return a.orbitPosition == b.orbitPosition;
  });
  // Without a pair, adjacent_find returns end(), which must not be dereferenced below.
  ASSERT_NE(pair, rows.end());
  const SatelliteEntry& first = *pair;
  const SatelliteEntry& second = *(pair + 1);
  EXPECT_NE(first.name, second.name);

  const float stations[][3] = {{32.0f, 97.0f, 9.0f}, {45.0f, 275.0f, 0.0f}, {51.5f, 0.1f, 5.0f}};
  for (const auto& station : stations) {
    const float latitudeRadians = station[0] * degreesToRadians;
    LookAngles a = computeLookAngles(latitudeRadians, station[1], station[2], first.orbitPosition);
    LookAngles b = computeLookAngles(latitudeRadians, station[1], station[2], second.orbitPosition);
    // Exact equality is fair here, since both calls receive identical arguments.
    EXPECT_EQ(a.elevation, b.elevation);
    EXPECT_EQ(a.trueAzimuth, b.trueAzimuth);
    EXPECT_EQ(a.magneticAzimuth, b.magneticAzimuth);
    EXPECT_EQ(a.visible, b.visible);
  }
}

}  // namespace
}  // namespace tavir::chart
