/*
 * Asks for the observer's place and writes the answers straight into the caller's location. Name
 * and magnetic deviation come first, then a key chooses between decimal degrees and separate
 * parts. Both ways end with the same fields set: latitude and longitude in degrees, and the
 * latitude in radians as well.
 */
#include "chart/location_entry.h"

#include <string>

#include "arithmetic/extended_float.h"
#include "chart/angle_constants.h"
#include "console/console.h"
#include "console/key_polling.h"
#include "console/prompted_entry.h"
#include "console/screen_services.h"

namespace tavir::chart {
namespace {

using arithmetic::ExtendedFloat;
using console::ItemEnding;

enum class EntryForm { decimal, degreesMinutesSeconds };

// Other keys are dropped without a beep and the wait starts again, so a return always carries a
// definite choice.
EntryForm askEntryForm(console::Console& console) {
  for (;;) {
    const std::string key = console::waitForKey(console);
    if (key == "D" || key == "d") return EntryForm::decimal;
    if (key == "M" || key == "m") return EntryForm::degreesMinutesSeconds;
  }
}

// Minutes and seconds must lie in 0..59; anything else beeps and is asked again.
float promptForSixtieths(console::Console& console, std::string_view prompt) {
  for (;;) {
    const float value = console::promptForNumber(console, prompt);
    // Both limits are included and fractions pass, so 30.5 is accepted. A NaN fails both
    // comparisons and is asked again.
    if (value >= 0 && value <= 59) return value;
    console::beep(console);
  }
}

// Degrees carry the sign: -10 degrees 30 minutes is -9.5.
float degreesFromParts(float degrees, float minutes, float seconds) {
  // Minutes and seconds are added whatever the sign of the degrees, so -10.5 is entered as -11
  // degrees 30 minutes. For 32, 15 and 36 the sum is 32 + 0.25 + 0.01 = 32.26. It is formed in
  // extended precision and rounded to float once, at the end; rounding each term could change the
  // last bit.
  const ExtendedFloat sum = ExtendedFloat(degrees) + ExtendedFloat(minutes) / 60 + ExtendedFloat(seconds) / 3600;
  return arithmetic::roundedToFloat(sum);
}

// Uses the program's own 0.01745, so 32 degrees gives about 0.5584. Widening first means the
// product is rounded just once.
float toRadians(float degrees) { return arithmetic::roundedToFloat(ExtendedFloat(degrees) * degreesToRadians); }

}  // namespace

void enterLocation(console::Console& console, ObserverLocation& location) {
  location.locationName = console::promptForLine(console, "Location name: ");
  location.magneticDeviation = console::promptForNumber(console, "Magnetic Deviation");

  console::printText(console.statement, "", ItemEnding::endLine);
  console::printText(console.statement, " Do you wish to input location data as decimal Degrees (i.e. 32.00)",
                     ItemEnding::endLine);
  console::printText(console.statement, "  or as Degrees / Minutes / Seconds (i.e. 32 00' 00' ')", ItemEnding::endLine);
  console::printText(console.statement, "      (D)=Decimal      (M)=Minutes/Seconds", ItemEnding::endLine);

  if (askEntryForm(console) == EntryForm::decimal) {
    console::printText(console.statement, "", ItemEnding::endLine);
    location.latitudeDegrees = console::promptForNumber(console, "  Latitude: ");
    location.latitudeRadians = toRadians(location.latitudeDegrees);
    console::printText(console.statement, "", ItemEnding::endLine);
    location.longitudeDegrees = console::promptForNumber(console, " Longitude: ");
    return;
  }

  console::printText(console.statement, "", ItemEnding::endLine);
  float degrees = console::promptForNumber(console, "  Latitude Degrees :");
  float minutes = promptForSixtieths(console, "           Minutes :");
  float seconds = promptForSixtieths(console, "           Seconds :");
  location.latitudeDegrees = degreesFromParts(degrees, minutes, seconds);
  // Taken from the rounded degrees, not from the parts, so a latitude gives the same radians
  // whichever way it was entered.
  location.latitudeRadians = toRadians(location.latitudeDegrees);

  console::printText(console.statement, "", ItemEnding::endLine);
  // The three variables are reused for the longitude, so the latitude must be converted before
  // this point.
  degrees = console::promptForNumber(console, " Longitude Degrees:");
  minutes = promptForSixtieths(console, "           Minutes:");
  seconds = promptForSixtieths(console, "           Seconds:");
  // No radians are stored for the longitude: the chart passes it to the angle computation in
  // degrees.
  location.longitudeDegrees = degreesFromParts(degrees, minutes, seconds);
}

}  // namespace tavir::chart
