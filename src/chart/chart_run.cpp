#include "chart/chart_run.h"

#include <source_location>
#include <string>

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

void begin(console::Console& con, Device device, Site site) {
  if (device == Device::printer) console::selectPrinter(con, site);
}

void text(console::Console& con, Device device, std::string_view value, ItemEnding ending,
          Site site = Site::current()) {
  begin(con, device, site);
  console::printText(con, value, ending, site);
  if (ending == ItemEnding::stayOnLine) console::endStatement(con);
}

void column(console::Console& con, Device device, std::int16_t n, Site site = Site::current()) {
  begin(con, device, site);
  console::tabToColumn(con, n, site);
  console::printText(con, "", ItemEnding::stayOnLine, site);
  console::endStatement(con);
}

void number(console::Console& con, Device device, std::string_view templateText, float value, ItemEnding ending,
            Site site = Site::current()) {
  begin(con, device, site);
  console::setTemplate(con, templateText, site);
  console::printNumber(con, value, ending, site);
  if (ending == ItemEnding::stayOnLine) console::endStatement(con);
}

void rule(console::Console& con, Device device, Site site = Site::current()) {
  text(con, device, console::repeatChar(con, 70, "-", site), ItemEnding::endLine, site);
}

void columnHeadings(console::Console& con, Device device) {
  text(con, device, "Satellite", ItemEnding::stayOnLine);
  column(con, device, 15);
  text(con, device, "Assigned", ItemEnding::stayOnLine);
  column(con, device, 30);
  text(con, device, "Azimuth", ItemEnding::stayOnLine);
  column(con, device, 45);
  text(con, device, "Azimuth", ItemEnding::stayOnLine);
  column(con, device, 60);
  text(con, device, "Elevation", ItemEnding::endLine);
  column(con, device, 16);
  text(con, device, "Orbit", ItemEnding::stayOnLine);
  column(con, device, 31);
  text(con, device, "True", ItemEnding::stayOnLine);
  column(con, device, 45);
  text(con, device, "Magnetic", ItemEnding::endLine);
  rule(con, device);
}

struct RowForm {
  std::string_view notVisible;
  std::string_view elevationTemplate;
};

void row(console::Console& con, Device device, const RowForm& form, const SatelliteEntry& satellite,
         const LookAngles& angles) {
  text(con, device, satellite.name, ItemEnding::stayOnLine);
  column(con, device, 17);
  number(con, device, "###.#", satellite.orbitPosition, ItemEnding::stayOnLine);
  if (!angles.visible) {
    text(con, device, form.notVisible, ItemEnding::endLine);
    return;
  }
  column(con, device, 31);
  number(con, device, "###.#", angles.trueAzimuth, ItemEnding::stayOnLine);
  column(con, device, 46);
  number(con, device, "###.#", angles.magneticAzimuth, ItemEnding::stayOnLine);
  column(con, device, 62);
  number(con, device, form.elevationTemplate, angles.elevation, ItemEnding::endLine);
}

}  // namespace

void printScreenHeading(console::Console& con, const ObserverLocation& location) {
  const Device screen = Device::screen;
  text(con, screen, "              Satellite Aiming Chart for ", ItemEnding::stayOnLine);
  text(con, screen, location.locationName, ItemEnding::endLine);
  column(con, screen, 15);
  text(con, screen, "Latitude: ", ItemEnding::stayOnLine);
  number(con, screen, "###.##", location.latitudeDegrees, ItemEnding::stayOnLine);
  text(con, screen, " Longitude: ", ItemEnding::stayOnLine);
  number(con, screen, "###.##", location.longitudeDegrees, ItemEnding::endLine);
  rule(con, screen);
  columnHeadings(con, screen);
}

void printPrinterHeading(console::Console& con, const ObserverLocation& location) {
  const Device printer = Device::printer;
  column(con, printer, 15);
  text(con, printer, "Satellite Aiming Chart for ", ItemEnding::stayOnLine);
  text(con, printer, location.locationName, ItemEnding::endLine);
  column(con, printer, 15);
  text(con, printer, "Latitude ", ItemEnding::stayOnLine);
  number(con, printer, "###.##", location.latitudeDegrees, ItemEnding::stayOnLine);
  text(con, printer, " Longitude ", ItemEnding::stayOnLine);
  number(con, printer, "###.##", location.longitudeDegrees, ItemEnding::endLine);
  rule(con, printer);
  columnHeadings(con, printer);
}

void printScreenRow(console::Console& con, const SatelliteEntry& satellite, const LookAngles& angles) {
  row(con, Device::screen, {"      ***  Satellite Not Visible at this location     ***", "###.#"}, satellite, angles);
}

void printPrinterRow(console::Console& con, const SatelliteEntry& satellite, const LookAngles& angles) {
  row(con, Device::printer, {"    *** Satellite Not Visible at this Location ***", "##.#"}, satellite, angles);
}

void produceChart(console::Console& con, const RunState& state) {
  const bool printed = state.outputMode == OutputMode::screenAndPrinter;
  console::clearScreen(con);
  printScreenHeading(con, state.location);
  if (printed) printPrinterHeading(con, state.location);
  const ObserverLocation& here = state.location;
  const LatitudeTerms latitude = latitudeTerms(here.latitudeRadians);
  SatelliteTable table;
  table.rewind();
  for (SatelliteEntry satellite = table.next(); !isEndMarker(satellite); satellite = table.next()) {
    const LookAngles angles =
        computeShownLookAngles(latitude, here.longitudeDegrees, here.magneticDeviation, satellite.orbitPosition);
    printScreenRow(con, satellite, angles);
    if (printed) printPrinterRow(con, satellite, angles);
  }
  if (printed) con.printer.documentComplete();
}

void ejectPrinterPage(console::Console& con) {
  console::selectPrinter(con);
  console::printText(con, console::charFromCode(con, 12), ItemEnding::endLine);
  con.printer.endDocument();
}

}  // namespace tavir::chart
