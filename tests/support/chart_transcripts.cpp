/*
 * Supplies the fixed texts that tests compare the program's dialogue and chart with. One table of
 * satellites feeds both chart forms, which differ only in the notice for a satellite out of view
 * and in the width of the elevation column. Rows carry no line ends until crlfLines adds them, as
 * the complete printed chart does under its heading.
 */
#include "support/chart_transcripts.h"

#include <cstdio>

namespace tavir::testing {
namespace {

// The figures are kept as text, so the expected chart does not depend on any rounding or number
// formatting done here.
struct DallasRow {
  const char* nameAndPosition;  // columns 1-21
  // Empty when the satellite is not visible.
  const char* trueAzimuth;
  // The true azimuth less the deviation of 9: 105.4 gives 96.4.
  const char* magneticAzimuth;
  const char* elevation;
};

// The 34.5 and 187 rows are the published examples; the others were checked
// against an independent double-precision evaluation of the same steps.
const DallasRow dallas[] = {
    {"ECS1            350.0", "", "", ""},
    {"ECS2            347.0", "", "", ""},
    {"GORIZONT 3      338.3", "", "", ""},
    {"RADUGA I1       327.0", "", "", ""},
    {"RADUGA 9        325.0", "", "", ""},
    {"RADUGA 6        314.0", "", "", ""},
    {"GORIZONT 5      307.0", "", "", ""},
    {"INTELSAT V-F1   383.0", "98.6", "89.6", "4.8"},
    {"INTELSAT V-F7   300.0", "", "", ""},
    {"INTELSAT V-F5   298.0", "", "", ""},
    {"PALAPA A02      283.0", "", "", ""},
    {"PALAPA A01      278.0", "", "", ""},
    {"RADUGA 10       275.0", "", "", ""},
    {"GORIZONT 6      275.0", "", "", ""},
    {"GORIZONT 2      270.0", "", "", ""},
    {"TAVIR 1B        266.0", "", "", ""},
    {"PALAPA B01      252.0", "", "", ""},
    {"PALAPA B02      247.0", "", "", ""},
    {"PALAPA B03      242.0", "", "", ""},
    {"SAKURA CS2A     231.0", "", "", ""},
    {"SAKURA CS2B     226.0", "", "", ""},
    {"INTELSAT 4A-F6  187.0", "", "", ""},
    {"INTELSAT V-F2    34.5", "105.4", "96.4", "14.6"},
    {"INTELSAT 4A-F1   31.0", "103.3", "94.3", "11.7"},
    {"INTELSAT V-F2/F3 27.4", "101.2", "92.2", "8.6"},
    {"INTELSAT V-F6    18.5", "96.2", "87.2", "1.0"},
    {"GORIZONT 4       14.5", "", "", ""},
    {"GORIZONT 7       14.0", "", "", ""},
    {"SYMPHONIE 1      11.4", "", "", ""},
    {"SYMPHONIE 2      11.3", "", "", ""},
    {"INTELSAT 4-F8/F4  1.0", "", "", ""},
};

std::vector<std::string> rows(const char* notVisible, int elevationWidth) {
  std::vector<std::string> all;
  for (const DallasRow& row : dallas) {
    // Only this field is tested, so a row must have all three figures or none.
    if (*row.trueAzimuth == '\0') {
      all.push_back(std::string(row.nameAndPosition) + notVisible);
      continue;
    }
    // True azimuth in columns 31-35, magnetic in 46-50, elevation from 62.
    char text[96];
    // The empty strings with a width produce the gaps: 21 columns and 9 blanks put the true
    // azimuth at column 31. The `*` takes its width from elevationWidth, so "4.8" gets two leading
    // blanks at width 5 and one at width 4. The longest row has 66 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%s%9s%5s%10s%5s%11s%*s", row.nameAndPosition, "", row.trueAzimuth, "",
                  row.magneticAzimuth, "", elevationWidth, row.elevation);
    all.push_back(text);
  }
  return all;
}

}  // namespace

const std::vector<std::string>& introductionLines() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The empty strings are blank lines and count among the 13.
  static const std::vector<std::string> lines = {
      "  This program calculates the aiming angles from any point in",
      "  the northern hemisphere, for selected geostationary satellites.",
      "  The satellites included in the data statements are those which",
      "  would normally be viewable, and of interest to private",
      "  TVRO earth station owners.",
      "",
      "  The magnetic deviation is critical for accurate aiming.  If you",
      "  do not already know your magnetic deviation, contact the nearest",
      "  Federal Aviation Agency Flight Service Station, and they should",
      "  be able to give it to you quickly.",
      "",
      "  You must also know your location's latitude & longitude.",
      "",
  };
  return lines;
}

std::string crlfLines(const std::vector<std::string>& texts) {
  std::string all;
  // The last text gets its line end too, and an empty text becomes a bare line end.
  for (const std::string& text : texts) all += text + "\r\n";
  return all;
}

std::vector<std::string> dallasScreenRows() {
  // The notice follows column 21 directly, so its leading blanks are part of the layout. The
  // printer's notice has fewer blanks and a capital in "Location".
  return rows("      ***  Satellite Not Visible at this location     ***", 5);
}

std::vector<std::string> dallasPrinterRows() { return rows("    *** Satellite Not Visible at this Location ***", 4); }

std::string dallasPrintedChart() {
  // Brings its own line end, as the heading literals do, so only the rows go through crlfLines.
  const std::string rule = std::string(70, '-') + "\r\n";
  return "              Satellite Aiming Chart for Dallas\r\n"
         "              Latitude  32.00 Longitude  97.00\r\n" +
         rule +
         "Satellite     Assigned       Azimuth        Azimuth        Elevation\r\n"
         "               Orbit          True          Magnetic\r\n" +
         rule + crlfLines(dallasPrinterRows());
}

}  // namespace tavir::testing
