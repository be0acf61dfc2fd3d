/*
 * Builds the chart from many small output statements, each sent to one device, so a line on screen
 * or paper is assembled from pieces that stay on the line until one of them ends it. The helpers
 * at the top own the statement protocol: select the device, set a tab or template, print, then end
 * the statement. The headings and rows are written in terms of those helpers and take their column
 * positions from the shared column table. produceChart drives it all: headings first, then one
 * pass over the satellite table that computes each satellite's angles once and hands them to the
 * screen row and, if wanted, the printer row.
 */
#include "chart/chart_run.h"

#include <source_location>
#include <string>

#include "chart/chart_columns.h"
#include "console/console.h"
#include "console/output_statement.h"
#include "console/screen_services.h"

namespace tavir::chart {
namespace {

using console::ItemEnding;

// A printer statement is begun by selecting the printer; a screen one needs nothing.
enum class Device { screen, printer };

// Each helper passes on the line of the chart that called it, so that a
// failure report names that line.
using Site = std::source_location;

// Called once per statement, not once per chart: screen and printer rows alternate, so each
// printer statement has to select its device again.
void begin(console::Console& console, Device device, Site site) {
  if (device == Device::printer) console::selectPrinter(console.statement, site);
}

void text(console::Console& console, Device device, std::string_view value, ItemEnding ending,
          Site site = Site::current()) {
  begin(console, device, site);
  console::printText(console.statement, value, ending, site);
  // A piece that stays on the line needs its statement ended explicitly, because the next helper
  // call starts a new one. With endLine no such call is made here.
  if (ending == ItemEnding::stayOnLine) console::endStatement(console.statement);
}

// A text of the chart's own, known when built to hold no screen control.
void programText(console::Console& console, Device device, console::ProgramText value, ItemEnding ending,
                 Site site = Site::current()) {
  begin(console, device, site);
  console::printProgramText(console.statement, value, ending, site);
  if (ending == ItemEnding::stayOnLine) console::endStatement(console.statement);
}

// The tab is a statement of its own. Printing an empty text that stays on the line leaves the
// position for the statement that follows, so a call to this must come directly before the field
// it places.
void column(console::Console& console, Device device, std::int16_t n, Site site = Site::current()) {
  begin(console, device, site);
  console::tabToColumn(console.statement, n, site);
  console::printText(console.statement, "", ItemEnding::stayOnLine, site);
  console::endStatement(console.statement);
}

void number(console::Console& console, Device device, std::string_view templateText, float value, ItemEnding ending,
            Site site = Site::current()) {
  begin(console, device, site);
  // The template belongs to the current statement, so it is set after the device is chosen and
  // before the number is printed, and again for each number.
  console::setTemplate(console.statement, templateText, site);
  console::printNumber(console.statement, value, ending, site);
  if (ending == ItemEnding::stayOnLine) console::endStatement(console.statement);
}

void rule(console::Console& console, Device device, Site site = Site::current()) {
  // The site is handed on explicitly. Left to its default, it would name this line instead of the
  // caller's.
  text(console, device, console::repeatChar(console, 70, "-", site), ItemEnding::endLine, site);
}

// Two passes over the table, one for each heading line. All words stay on the line, so the empty
// text after each loop is what ends it.
void columnHeadings(console::Console& console, Device device) {
  for (const ChartColumn& each : chartColumns) {
    column(console, device, each.headingAt);
    text(console, device, each.heading, ItemEnding::stayOnLine);
  }
  text(console, device, "", ItemEnding::endLine);
  for (const ChartColumn& each : chartColumns) {
    // An empty subheading has a filler position of 1. For the elevation column that lies left of
    // "Magnetic" at 45, already printed, so the tab has to be skipped along with the word.
    if (each.subheading.empty()) continue;
    column(console, device, each.subheadingAt);
    text(console, device, each.subheading, ItemEnding::stayOnLine);
  }
  text(console, device, "", ItemEnding::endLine);
  rule(console, device);
}

// Holds what differs between a screen row and a printer row; the order of fields and their columns
// are common to both.
struct RowForm {
  console::ProgramText notVisible;
  std::string_view elevationTemplate;
};

void row(console::Console& console, Device device, const RowForm& form, const SatelliteEntry& satellite,
         const LookAngles& angles) {
  // A row starts at the start of a line, where the name's field is.
  text(console, device, satellite.name, ItemEnding::stayOnLine);
  // The name starts at column 1 and the orbit field at 17, so a name of up to 16 characters leaves
  // the field's place free.
  column(console, device, orbitColumn.fieldAt);
  number(console, device, "###.#", satellite.orbitPosition, ItemEnding::stayOnLine);
  // The message follows the orbit field directly, with no tab, so its leading spaces set the gap.
  // It ends the line, and the three angles are left unprinted.
  if (!angles.visible) {
    programText(console, device, form.notVisible, ItemEnding::endLine);
    return;
  }
  column(console, device, trueAzimuthColumn.fieldAt);
  number(console, device, "###.#", angles.trueAzimuth, ItemEnding::stayOnLine);
  column(console, device, magneticAzimuthColumn.fieldAt);
  number(console, device, "###.#", angles.magneticAzimuth, ItemEnding::stayOnLine);
  column(console, device, elevationColumn.fieldAt);
  number(console, device, form.elevationTemplate, angles.elevation, ItemEnding::endLine);
}

}  // namespace

void printScreenHeading(console::Console& console, const ObserverLocation& location) {
  const Device screen = Device::screen;
  // The screen's title carries its indent as leading spaces, whereas the printer's title is tabbed
  // to headingColumn. A change to that constant moves just the second line here.
  text(console, screen, "              Satellite Aiming Chart for ", ItemEnding::stayOnLine);
  text(console, screen, location.locationName, ItemEnding::endLine);
  column(console, screen, headingColumn);
  text(console, screen, "Latitude: ", ItemEnding::stayOnLine);
  number(console, screen, "###.##", location.latitudeDegrees, ItemEnding::stayOnLine);
  text(console, screen, " Longitude: ", ItemEnding::stayOnLine);
  number(console, screen, "###.##", location.longitudeDegrees, ItemEnding::endLine);
  rule(console, screen);
  columnHeadings(console, screen);
}

void printPrinterHeading(console::Console& console, const ObserverLocation& location) {
  const Device printer = Device::printer;
  column(console, printer, headingColumn);
  text(console, printer, "Satellite Aiming Chart for ", ItemEnding::stayOnLine);
  text(console, printer, location.locationName, ItemEnding::endLine);
  column(console, printer, headingColumn);
  text(console, printer, "Latitude ", ItemEnding::stayOnLine);
  number(console, printer, "###.##", location.latitudeDegrees, ItemEnding::stayOnLine);
  text(console, printer, " Longitude ", ItemEnding::stayOnLine);
  number(console, printer, "###.##", location.longitudeDegrees, ItemEnding::endLine);
  rule(console, printer);
  columnHeadings(console, printer);
}

void printScreenRow(console::Console& console, const SatelliteEntry& satellite, const LookAngles& angles) {
  row(console, Device::screen, {"      ***  Satellite Not Visible at this location     ***", "###.#"}, satellite,
      angles);
}

// The elevation template is one digit narrower than the screen's. Both start at column 62, so the
// decimal point falls at 64 on paper and at 65 on screen.
void printPrinterRow(console::Console& console, const SatelliteEntry& satellite, const LookAngles& angles) {
  row(console, Device::printer, {"    *** Satellite Not Visible at this Location ***", "##.#"}, satellite, angles);
}

void produceChart(console::Console& console, const RunState& state) {
  const bool printed = state.outputMode == OutputMode::screenAndPrinter;
  console::clearScreen(console);
  printScreenHeading(console, state.location);
  if (printed) printPrinterHeading(console, state.location);
  const ObserverLocation& here = state.location;
  // These terms depend on the observer alone, so they are worked out once and reused for each
  // satellite.
  const LatitudeTerms latitude = latitudeTerms(here.latitudeRadians);
  SatelliteTable table;
  table.rewind();
  // The entry is tested before it is used, so the end marker never becomes a row, and a table
  // holding just the marker gives headings with no rows.
  for (SatelliteEntry satellite = table.next(); !isEndMarker(satellite); satellite = table.next()) {
    const LookAngles angles =
        computeShownLookAngles(latitude, here.longitudeDegrees, here.magneticDeviation, satellite.orbitPosition);
    printScreenRow(console, satellite, angles);
    if (printed) printPrinterRow(console, satellite, angles);
  }
  if (printed) console.printer.documentComplete();
}

// Does not look at the output mode, so the caller must know that a chart was printed. The form
// feed goes out before endDocument so that it still belongs to the document it closes.
void ejectPrinterPage(console::Console& console) {
  console::selectPrinter(console.statement);
  console::printText(console.statement, console::charFromCode(console, 12), ItemEnding::endLine);
  console.printer.endDocument();
}

}  // namespace tavir::chart
