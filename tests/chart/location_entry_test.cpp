/*
 * Runs enterLocation on a scripted console and checks both the stored location and the rows left
 * on the screen. The answers are queued first, in the order of the questions: name, deviation, a
 * single key for the format, then one number per angle in decimal form or three as degrees,
 * minutes and seconds.
 */
#include "chart/location_entry.h"

#include <gtest/gtest.h>

#include "chart/angle_constants.h"
#include "support/console_fixture.h"

namespace tavir::chart {
namespace {

using platform::KeyEvent;
using testing::ConsoleFixture;

TEST(LocationEntry, DecimalDegrees) {
  ConsoleFixture f;
  f.devices().typeLine("  Dallas, Texas ");
  f.devices().typeLine("9");
  // Neither x nor the arrow key is a choice. Both are passed over without a bell or a trace on the
  // screen, and the question waits for d.
  f.devices().keys().type("x");
  f.devices().keys().press(KeyEvent::extended(platform::scan::up));
  f.devices().keys().type("d");
  f.devices().typeLine("32");
  f.devices().typeLine("97");
  ObserverLocation location;
  enterLocation(f.console(), location);
  EXPECT_EQ(location.locationName, "  Dallas, Texas ");
  EXPECT_EQ(location.magneticDeviation, 9.0f);
  EXPECT_EQ(location.latitudeDegrees, 32.0f);
  // Exact equality holds because the radians are the float product of the entered degrees and the
  // constant.
  EXPECT_EQ(location.latitudeRadians, 32.0f * degreesToRadians);
  EXPECT_EQ(location.longitudeDegrees, 97.0f);
  const char* const rows[] = {
      "Location name:   Dallas, Texas",
      "Magnetic Deviation? 9",
      "",
      " Do you wish to input location data as decimal Degrees (i.e. 32.00)",
      "  or as Degrees / Minutes / Seconds (i.e. 32 00' 00' ')",
      "      (D)=Decimal      (M)=Minutes/Seconds",
      "",
      "  Latitude: ? 32",
      "",
      " Longitude: ? 97",
  };
  for (int r = 0; r < 10; ++r) EXPECT_EQ(f.row(r + 1), rows[r]);
  EXPECT_EQ(f.devices().display().bellCount(), 0);
}

TEST(LocationEntry, DegreesMinutesSecondsWithRefusedParts) {
  ConsoleFixture f;
  f.devices().typeLine("Here");
  f.devices().typeLine("-3");
  f.devices().keys().type("M");
  f.devices().typeLine("32");
  // A refused part is asked again by itself; the degrees already entered stay.
  f.devices().typeLine("60");    // refused
  f.devices().typeLine("-0.5");  // refused
  f.devices().typeLine("30");
  f.devices().typeLine("59.5");  // refused
  f.devices().typeLine("36");
  f.devices().typeLine("-10");
  f.devices().typeLine("30");
  f.devices().typeLine("59");
  ObserverLocation location;
  enterLocation(f.console(), location);
  // 32 + 30/60 + 36/3600 = 32.51.
  EXPECT_EQ(location.latitudeDegrees, 32.51f);
  EXPECT_EQ(location.latitudeRadians, 32.51f * degreesToRadians);
  // Minutes and seconds are added to the signed degrees, so this comes to about -9.4836 and not
  // -10.5164.
  EXPECT_EQ(location.longitudeDegrees, static_cast<float>(-10.0L + 30.0L / 60 + 59.0L / 3600));
  EXPECT_EQ(location.magneticDeviation, -3.0f);
  // One bell for each of the three refused parts.
  EXPECT_EQ(f.devices().display().bellCount(), 3);
  const char* const rows[] = {
      "  Latitude Degrees :? 32",
      "           Minutes :? 60",
      "           Minutes :? -0.5",
      "           Minutes :? 30",
      "           Seconds :? 59.5",
      "           Seconds :? 36",
      "",
      " Longitude Degrees:? -10",
      "           Minutes:? 30",
      "           Seconds:? 59",
  };
  // The name, deviation and format questions take up rows 1 to 7, so the angles start at row 8.
  for (int r = 0; r < 10; ++r) EXPECT_EQ(f.row(r + 8), rows[r]);
}

TEST(LocationEntry, TheSignIsCarriedByTheDegrees) {
  ConsoleFixture f;
  f.devices().typeLine("");
  // An empty line is accepted for the deviation, and entry goes on to the format key.
  f.devices().typeLine("");
  f.devices().keys().type("m");
  // The first three parts are the latitude, -10 + 30/60 = -9.5; the three zeros are the longitude.
  for (const char* part : {"-10", "30", "0", "0", "0", "0"}) f.devices().typeLine(part);
  ObserverLocation location;
  enterLocation(f.console(), location);
  EXPECT_EQ(location.latitudeDegrees, -9.5f);
  EXPECT_EQ(location.locationName, "");
}

}  // namespace
}  // namespace tavir::chart
