// Whole sessions of the built program with both streams redirected, against
// transcripts built from the dialogue's own texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_runner.h"

namespace tavir::app {
namespace {

const std::string crlf = "\r\n";

std::string lines(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text + crlf;
  return all;
}

const std::string introduction = lines({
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
});

const std::string title = lines({"                     Satellite Aiming Chart", ""});

const std::string formChoice = lines({
    "",
    " Do you wish to input location data as decimal Degrees (i.e. 32.00)",
    "  or as Degrees / Minutes / Seconds (i.e. 32 00' 00' ')",
    "      (D)=Decimal      (M)=Minutes/Seconds",
});

const std::string outputChoice = crlf + " Ouput to [S]creen    or    Screen and [P]rinter ?";
const std::string closingQuestion = "  Press <SPACE BAR> to END, any other key for another";
const std::string notVisible = "      ***  Satellite Not Visible at this location     ***";

std::string screenHeading(const std::string& name, const std::string& latitude, const std::string& longitude) {
  const std::string rule(70, '-');
  return lines({
      "              Satellite Aiming Chart for " + name,
      "              Latitude: " + latitude + " Longitude: " + longitude,
      rule,
      "Satellite     Assigned       Azimuth        Azimuth        Elevation",
      "               Orbit          True          Magnetic",
      rule,
  });
}

// The chart rows for latitude 32, longitude 97, deviation 9.
std::string dallasRows() {
  const char* hidden[] = {"ECS1            350.0", "ECS2            347.0", "GORIZONT 3      338.3",
                          "RADUGA I1       327.0", "RADUGA 9        325.0", "RADUGA 6        314.0",
                          "GORIZONT 5      307.0"};
  std::string rows;
  for (const char* row : hidden) rows += row + notVisible + crlf;
  rows += "INTELSAT V-F1   383.0          98.6           89.6             4.8" + crlf;
  const char* hiddenToo[] = {"INTELSAT V-F7   300.0", "INTELSAT V-F5   298.0", "PALAPA A02      283.0",
                             "PALAPA A01      278.0", "RADUGA 10       275.0", "GORIZONT 6      275.0",
                             "GORIZONT 2      270.0", "TAVIR 1B        266.0", "PALAPA B01      252.0",
                             "PALAPA B02      247.0", "PALAPA B03      242.0", "SAKURA CS2A     231.0",
                             "SAKURA CS2B     226.0", "INTELSAT 4A-F6  187.0"};
  for (const char* row : hiddenToo) rows += row + notVisible + crlf;
  rows += lines({
      "INTELSAT V-F2    34.5         105.4           96.4            14.6",
      "INTELSAT 4A-F1   31.0         103.3           94.3            11.7",
      "INTELSAT V-F2/F3 27.4         101.2           92.2             8.6",
      "INTELSAT V-F6    18.5          96.2           87.2             1.0",
  });
  const char* hiddenLast[] = {"GORIZONT 4       14.5", "GORIZONT 7       14.0", "SYMPHONIE 1      11.4",
                              "SYMPHONIE 2      11.3", "INTELSAT 4-F8/F4  1.0"};
  for (const char* row : hiddenLast) rows += row + notVisible + crlf;
  return rows;
}

// A line read as a reply leaves its 10 behind; the key polls that follow
// read it as "any other key" (the output choice) or skip it (the form choice).
TEST(RedirectedSession, DecimalDegrees) {
  const testing::RedirectedRun run = testing::runRedirected("y\r\nDallas\r\n9\r\nd32\r\n97\r\n ");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? y\r\n" + title + "Location name: Dallas\r\n" +
                            "Magnetic Deviation? 9\r\n" + formChoice + crlf + "  Latitude: ? 32\r\n" + crlf +
                            " Longitude: ? 97\r\n" + outputChoice + crlf +
                            screenHeading("Dallas", " 32.00", " 97.00") + dallasRows() + closingQuestion);
}

TEST(RedirectedSession, DegreesMinutesSecondsWithRefusedMinutes) {
  const testing::RedirectedRun run = testing::runRedirected("y\r\nHere\r\n0\r\nm32\r\n60\r\n30\r\n36\r\n-97\r\n59.5\r\n0\r\n0\r\n ");
  EXPECT_EQ(run.status, 0);
  const std::string entry = "Location name: Here\r\nMagnetic Deviation? 0\r\n" + formChoice + crlf +
                            "  Latitude Degrees :? 32\r\n"
                            "           Minutes :? 60\r\n\a"
                            "           Minutes :? 30\r\n"
                            "           Seconds :? 36\r\n" +
                            crlf +
                            " Longitude Degrees:? -97\r\n"
                            "           Minutes:? 59.5\r\n\a"
                            "           Minutes:? 0\r\n"
                            "           Seconds:? 0\r\n";
  const std::string start = introduction + "Continue (Y/n)? y\r\n" + title + entry + outputChoice + crlf +
                            screenHeading("Here", " 32.51", "-97.00");
  EXPECT_EQ(run.output.substr(0, start.size()), start);
  EXPECT_EQ(run.output.substr(run.output.size() - closingQuestion.size()), closingQuestion);
}

TEST(RedirectedSession, AnotherChartAsksEverythingAgainAndListsTheSameSatellites) {
  const testing::RedirectedRun run = testing::runRedirected("y\r\nDallas\r\n9\r\nd32\r\n97\r\nxDallas\r\n9\r\nd32\r\n97\r\n ");
  EXPECT_EQ(run.status, 0);
  const std::string entry = "Location name: Dallas\r\nMagnetic Deviation? 9\r\n" + formChoice + crlf +
                            "  Latitude: ? 32\r\n" + crlf + " Longitude: ? 97\r\n" + outputChoice + crlf;
  const std::string chart = screenHeading("Dallas", " 32.00", " 97.00") + dallasRows() + closingQuestion;
  // The cleared screen sends nothing, so the second name prompt follows the closing question.
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? y\r\n" + title + entry + chart + entry + chart);
}

TEST(RedirectedSession, RedoFromStart) {
  const testing::RedirectedRun run =
      testing::runRedirected("y,n\r\ny\r\nDallas\r\nnine\r\n1E39\r\n9\r\nd32\r\n97\r\n ");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? y,n\r\n\r\nRedo from start\r\nContinue (Y/n)? y\r\n" + title +
                            "Location name: Dallas\r\n"
                            "Magnetic Deviation? nine\r\n\r\nRedo from start\r\n"
                            "Magnetic Deviation? 1E39\r\n\r\nOverflow\r\nRedo from start\r\n"
                            "Magnetic Deviation? 9\r\n" +
                            formChoice + crlf + "  Latitude: ? 32\r\n" + crlf + " Longitude: ? 97\r\n" +
                            outputChoice + crlf + screenHeading("Dallas", " 32.00", " 97.00") + dallasRows() +
                            closingQuestion);
}

}  // namespace
}  // namespace tavir::app
