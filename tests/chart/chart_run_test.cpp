/*
 * Checks the aiming chart as text, first its headings and single rows, then whole charts made by
 * produceChart(). A station and a satellite go through anglesFor() into a row printer, and what
 * arrives on the console's screen or at its printer is compared with recorded Dallas text or with
 * rows that visibleRow() and hiddenRow() lay out from the column table. Each console comes from a
 * ConsoleFixture, and a fresh one starts again at row 1 with no printer bytes. The ChartRun tests
 * also cover when the printer is opened, the page eject, and how a printer error ends the run.
 */
#include "chart/chart_run.h"

#include <gtest/gtest.h>

#include "chart/angle_constants.h"
#include "chart/chart_columns.h"
#include "support/chart_transcripts.h"
#include "support/console_fixture.h"
#include "support/golden_session.h"

namespace tavir::chart {
namespace {

using testing::ConsoleFixture;

// Fills latitude in both units because both are used: the heading shows degrees, the look angles
// take radians. Longitude and deviation stay in degrees.
ObserverLocation station(std::string name, float latitude, float longitude, float deviation) {
  ObserverLocation location;
  location.locationName = std::move(name);
  location.latitudeDegrees = latitude;
  // The product is taken in long double and rounded to float once, at the end.
  location.latitudeRadians = static_cast<float>(static_cast<long double>(latitude) * degreesToRadians);
  location.longitudeDegrees = longitude;
  location.magneticDeviation = deviation;
  return location;
}

// Longitudes and orbit positions are on the same scale, growing westwards: from a station at 0.1 a
// satellite at 350 is 10.1 degrees to the east.
LookAngles anglesFor(const ObserverLocation& at, float position) {
  return computeLookAngles(at.latitudeRadians, at.longitudeDegrees, at.magneticDeviation, position);
}

// Both forms of a row get the same angles, so screen and printer can differ only in layout.
void printRow(console::Console& console, const ObserverLocation& at, SatelliteEntry satellite, bool printer) {
  if (printer) {
    printPrinterRow(console, satellite, anglesFor(at, satellite.orbitPosition));
  } else {
    printScreenRow(console, satellite, anglesFor(at, satellite.orbitPosition));
  }
}

// Text from column `at` on (columns count from 1), blanks before it.
void placeAt(std::string& row, std::int16_t at, std::string_view text) {
  // Column `at` has index at - 1, so for 17 the row is brought to 16 characters and the text
  // starts as the 17th. The resize also cuts a longer row, and `at` must be at least 1, or the
  // size would wrap to a huge number.
  row.resize(static_cast<std::size_t>(at - 1), ' ');
  row += text;
}

// A visible satellite's row as the column table lays it out.
std::string visibleRow(std::string_view name, std::string_view orbit, std::string_view trueAzimuth,
                       std::string_view magneticAzimuth, std::string_view elevation) {
  // The fields must be placed from left to right, since placeAt() drops what already stands at or
  // beyond its column.
  std::string row(name);
  placeAt(row, orbitColumn.fieldAt, orbit);
  placeAt(row, trueAzimuthColumn.fieldAt, trueAzimuth);
  placeAt(row, magneticAzimuthColumn.fieldAt, magneticAzimuth);
  placeAt(row, elevationColumn.fieldAt, elevation);
  return row;
}

// A hidden satellite's row: the not-visible text follows the orbit's field.
std::string hiddenRow(std::string_view name, std::string_view orbit, std::string_view notVisible) {
  std::string row(name);
  placeAt(row, orbitColumn.fieldAt, orbit);
  // Appended without padding, so the gap after the orbit's field is the leading blanks of the text
  // itself.
  return row + std::string(notVisible);
}

// The two texts differ in their leading blanks, the blanks around the stars and the capital in
// "Location", so neither can stand in for the other.
const std::string screenNotVisible = "      ***  Satellite Not Visible at this location     ***";
const std::string printerNotVisible = "    *** Satellite Not Visible at this Location ***";

TEST(ChartLayout, ScreenHeading) {
  ConsoleFixture f;
  printScreenHeading(f.console(), station("Dallas", 32, 97, 9));
  const std::vector<std::string> heading = testing::dallasScreenHeading();
  // Screen rows count from 1, the recorded lines from 0.
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(f.row(row), heading[static_cast<std::size_t>(row - 1)]) << row;
  // These two rows are also spelled out here, so that they don't rest on the transcript alone.
  EXPECT_EQ(f.row(2), "              Latitude:  32.00 Longitude:  97.00");
  EXPECT_EQ(f.row(3), std::string(70, '-'));
  for (const ChartColumn& column : chartColumns) {
    // The search begins at the expected index and must succeed right there: the same words further
    // left don't matter, and a heading moved to the right fails.
    EXPECT_EQ(f.row(4).find(column.heading, static_cast<std::size_t>(column.headingAt - 1)),
              static_cast<std::size_t>(column.headingAt - 1))
        << column.heading;
    // Searching for an empty text finds it at index 0, which says nothing about a column.
    if (column.subheading.empty()) continue;
    EXPECT_EQ(f.row(5).find(column.subheading), static_cast<std::size_t>(column.subheadingAt - 1)) << column.subheading;
  }
  // The heading takes six rows and leaves the cursor at the start of the chart's rows.
  EXPECT_EQ(f.cursorRow(), 7);
}

// Every row of the table for Dallas, as the golden session has them.
TEST(ChartLayout, ScreenRowsOfTheWholeTable) {
  const ObserverLocation dallas = station("Dallas", 32, 97, 9);
  const std::vector<std::string> expected = testing::dallasScreenRows();
  SatelliteTable table;
  // Puts the table at its first entry; next() then walks it in the order of the recorded rows.
  table.rewind();
  for (const std::string& row : expected) {
    ConsoleFixture f;
    printRow(f.console(), dallas, table.next(), false);
    EXPECT_EQ(f.row(1), row);
    EXPECT_EQ(f.cursorRow(), 2);
  }
  // The recorded rows must use up the table: a satellite more in it would come out here instead of
  // the end marker.
  EXPECT_TRUE(isEndMarker(table.next()));
}

TEST(ChartLayout, ScreenRows) {
  const ObserverLocation dallas = station("Dallas", 32, 97, 9);
  const ObserverLocation london = station("London", 51.5f, 0.1f, 5);
  // 180.03 degrees from the satellite at 1.0, straight through the earth.
  const ObserverLocation farSide = station("Far side", 0, 181.03f, 0);
  // The row is the expected beginning of the printed one, not necessarily the whole, so a case can
  // stop after the orbit's field, as the one at 27.4 does.
  struct Case {
    ObserverLocation at;
    SatelliteEntry satellite;
    std::string row;
  };
  // A name of 16 characters ends in column 16: the position's field follows.
  const Case cases[] = {
      {dallas, {34.5f, "SAT A"}, visibleRow("SAT A", " 34.5", "105.4", " 96.4", " 14.6")},
      {dallas, {187, "SAT B"}, hiddenRow("SAT B", "187.0", screenNotVisible)},
      {dallas, {27.4f, "SIXTEEN CHARS 16"}, "SIXTEEN CHARS 16 27.4"},
      // East of the station by 10 degrees: the azimuth stays east of south.
      {london, {350, "SAT C"}, visibleRow("SAT C", "350.0", "167.1", "162.1", " 30.3")},
      {london, {1.0f, "SIXTEEN CHARS 16"}, visibleRow("SIXTEEN CHARS 16", "  1.0", "180.8", "175.8", " 31.0")},
      {farSide, {1.0f, "SIXTEEN CHARS 16"}, hiddenRow("SIXTEEN CHARS 16", "  1.0", screenNotVisible)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ConsoleFixture f;
    printRow(f.console(), c.at, c.satellite, false);
    // Cut to the expected length; text printed after it is not compared.
    EXPECT_EQ(f.row(1).substr(0, c.row.size()), c.row);
    EXPECT_EQ(f.cursorRow(), 2);
  }
}

// The magnetic azimuth is the true one less the deviation and is not brought back into 0 to 360.
TEST(ChartLayout, MagneticAzimuthsBelowZeroAndOutOfTheField) {
  ConsoleFixture f;
  // Due south at 45 north; a deviation of 185 puts the magnetic azimuth at -5.
  const ObserverLocation at = station("X", 45, 275, 185);
  printRow(f.console(), at, {275, "SAT"}, false);
  EXPECT_EQ(f.row(1).substr(static_cast<std::size_t>(trueAzimuthColumn.fieldAt - 1), 5), "180.0");
  EXPECT_EQ(f.row(1).substr(static_cast<std::size_t>(magneticAzimuthColumn.fieldAt - 1), 5), " -5.0");
  // 180 - 280.5 = -100.5 needs six characters where the field has five. The number is printed
  // whole behind a percent sign, hence the seven characters compared below.
  const ObserverLocation further = station("X", 45, 275, 280.5f);
  printRow(f.console(), further, {275, "SAT"}, false);
  EXPECT_EQ(f.row(2).substr(static_cast<std::size_t>(magneticAzimuthColumn.fieldAt - 1), 7), "%-100.5");
}

// The title is 14 blanks and 27 characters, 41 in all. A name of 39 ends exactly in column 80, and
// one of 40 would need 81, so it moves whole to the next row.
TEST(ChartLayout, LongNamesOnTheScreen) {
  ConsoleFixture f;
  printScreenHeading(f.console(), station(std::string(39, 'n'), 32, 97, 9));
  EXPECT_EQ(f.row(1), "              Satellite Aiming Chart for " + std::string(39, 'n'));
  // A title that fills its row leaves no empty row behind it: the latitude follows on row 2.
  EXPECT_EQ(f.row(2).substr(14, 9), "Latitude:");

  ConsoleFixture g;
  printScreenHeading(g.console(), station(std::string(40, 'n'), 32, 97, 9));
  EXPECT_EQ(g.row(1), "              Satellite Aiming Chart for");
  EXPECT_EQ(g.row(2), std::string(40, 'n'));
  EXPECT_EQ(g.row(3).substr(14, 9), "Latitude:");
}

TEST(ChartLayout, PrinterHeadingWithLongNames) {
  const std::string title = std::string(14, ' ') + "Satellite Aiming Chart for ";
  ConsoleFixture f;
  printPrinterHeading(f.console(), station(std::string(39, 'n'), 32, 97, 9));
  const std::string& bytes = f.devices().printer().bytes();
  // Unlike on the screen, a title of exactly 80 characters is followed by two line ends, which on
  // paper leaves an empty line.
  EXPECT_EQ(bytes.substr(0, title.size() + 39 + 4), title + std::string(39, 'n') + "\r\n\r\n");
  // 43 is the name's 39 bytes and the 4 of the two line ends.
  EXPECT_EQ(bytes.substr(title.size() + 43, 48), testing::dallasPrinterHeading()[1] + "\r\n");

  ConsoleFixture g;
  printPrinterHeading(g.console(), station(std::string(40, 'n'), 32, 97, 9));
  // The title's last blank is still there in the printer's bytes, while the screen row above is
  // compared without it. The 2s are the line ends after title and name.
  EXPECT_EQ(g.devices().printer().bytes().substr(0, title.size() + 2 + 40 + 2),
            title + "\r\n" + std::string(40, 'n') + "\r\n");
}

TEST(ChartLayout, PrinterHeadingAndRows) {
  ConsoleFixture f;
  const ObserverLocation dallas = station("Dallas", 32, 97, 9);
  printPrinterHeading(f.console(), dallas);
  SatelliteTable table;
  table.rewind();
  // The end marker is an entry of the table, not a satellite, so the loop tests for it before
  // printing.
  for (SatelliteEntry row = table.next(); !isEndMarker(row); row = table.next())
    printRow(f.console(), dallas, row, true);
  EXPECT_EQ(f.devices().printer().bytes(), testing::dallasPrintedChart());
  // One write per byte, and nothing on the screen.
  EXPECT_EQ(static_cast<std::size_t>(f.devices().printer().writeCalls()), f.devices().printer().bytes().size());
  EXPECT_EQ(f.row(1), "");
}

TEST(ChartLayout, PrinterRowsOfBothKinds) {
  ConsoleFixture f;
  const ObserverLocation dallas = station("Dallas", 32, 97, 9);
  printRow(f.console(), dallas, {34.5f, "SAT A"}, true);
  printRow(f.console(), dallas, {187, "SAT B"}, true);
  // The printer's elevation field is one narrower ("##.#").
  EXPECT_EQ(f.devices().printer().bytes(), visibleRow("SAT A", " 34.5", "105.4", " 96.4", "14.6") + "\r\n" +
                                               hiddenRow("SAT B", "187.0", printerNotVisible) + "\r\n");
}

TEST(ChartRun, AScreenOnlyChartNeverOpensThePrinter) {
  ConsoleFixture f;
  // The output mode is left at its default, and the test relies on that meaning the screen only.
  RunState state;
  state.location = station("Dallas", 32, 97, 9);
  produceChart(f.console(), state);
  EXPECT_EQ(f.devices().printer().openCount(), 0);
  // The heading and the rows scroll the heading away; the last row stands on
  // row 23, the cursor below it, where the golden session has its question.
  const std::vector<std::string>& golden = testing::dallasSession().screen;
  // Ends the test before the loop could read past a shorter record.
  ASSERT_GE(golden.size(), 23u);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(f.devices().displayConst().rowText(row), golden[static_cast<std::size_t>(row - 1)]) << row;
  }
  EXPECT_EQ(f.cursorRow(), 24);
}

TEST(ChartRun, ThePrinterGetsTheSameRowsAndThePageEject) {
  ConsoleFixture f;
  RunState state;
  state.location = station("Dallas", 32, 97, 9);
  state.outputMode = OutputMode::screenAndPrinter;
  produceChart(f.console(), state);
  // produceChart() stops after the last row; the form feed and its line end are a separate call
  // that the caller makes afterwards.
  ejectPrinterPage(f.console());
  const std::string& bytes = f.devices().printer().bytes();
  EXPECT_EQ(bytes, testing::dallasPrintedChart() + "\x0c\r\n");
  EXPECT_EQ(bytes, testing::dallasSession().printer);
  // After the eject the console counts the printer's column from 1 again, so a following chart
  // starts at the beginning of a line.
  EXPECT_EQ(f.console().printer.currentColumn(), 1);
}

TEST(ChartRun, NoPrinterEndsTheRunAfterTheScreenHeading) {
  // Neither input nor output is a console here, so the heading and the error message can be read
  // together from standard output.
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  f.devices().printer().failOpenWith(platform::PrinterStatus::unavailable);
  RunState state;
  state.location = station("Dallas", 32, 97, 9);
  state.outputMode = OutputMode::screenAndPrinter;
  EXPECT_EQ(testing::exitStatusOf([&] { produceChart(f.console(), state); }), 255);
  const std::string out = f.standardOutput();
  // The message comes straight after the heading's rule, with no satellite row between: the
  // printer is opened after the heading and before the first row. The number after "at address "
  // is left out of the comparison.
  EXPECT_NE(out.find(std::string(70, '-') + "\r\n\r\nDevice unavailable in module TAVIR    at address "),
            std::string::npos)
      << out;
}

TEST(ChartRun, PrinterFaultsMidChart) {
  struct Case {
    platform::PrinterStatus status;
    const char* message;
  };
  const Case cases[] = {
      {platform::PrinterStatus::outOfPaper, "Out of paper"},
      {platform::PrinterStatus::notReady, "Device timeout"},
      {platform::PrinterStatus::writeFault, "Device fault"},
      {platform::PrinterStatus::ioError, "Device I/O error"},
      {platform::PrinterStatus::permissionDenied, "Permission denied"},
      {platform::PrinterStatus::unavailable, "Device unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
    // The printer is written one byte at a time, so the fault falls at an exact place in the
    // chart, and the 500 bytes before it must have arrived.
    f.devices().printer().failWriteAt(500, c.status);
    RunState state;
    state.location = station("Dallas", 32, 97, 9);
    state.outputMode = OutputMode::screenAndPrinter;
    EXPECT_EQ(testing::exitStatusOf([&] { produceChart(f.console(), state); }), 255);
    EXPECT_EQ(f.devices().printer().bytes().size(), 500u);
    EXPECT_NE(f.standardOutput().find(std::string("\r\n") + c.message + " in module TAVIR    at address "),
              std::string::npos);
    // The printer must be closed even though the run ended by an error in the middle of a chart.
    EXPECT_FALSE(f.devices().printer().isOpen());
  }
}

}  // namespace
}  // namespace tavir::chart
