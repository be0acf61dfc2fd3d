// A floor for what a scripted screen-only run could cost: the same dialogue
// and the same steps per satellite as the program, but with the C library's
// double-precision trigonometry, the chart laid out by hand into one buffer,
// and nothing else (no console, no templates, no terminal). It reads the
// reply script pair_with_cat writes and prints what the program prints for
// it, so that the two can be paired with cat the same way:
//
//   build/pair_with_cat --charts 1000 build/compute_floor
//
// Only what that script holds is understood: "y", then for each chart a
// location name, a deviation, "d", a latitude, a longitude and "s", each
// chart followed by a key, the space bar at the last.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "chart/angle_constants.h"
#include "chart/look_angles.h"
#include "chart/satellite_table.h"

namespace {

namespace c = tavir::chart;

constexpr std::string_view introduction =
    "  This program calculates the aiming angles from any point in\r\n"
    "  the northern hemisphere, for selected geostationary satellites.\r\n"
    "  The satellites included in the data statements are those which\r\n"
    "  would normally be viewable, and of interest to private\r\n"
    "  TVRO earth station owners.\r\n"
    "\r\n"
    "  The magnetic deviation is critical for accurate aiming.  If you\r\n"
    "  do not already know your magnetic deviation, contact the nearest\r\n"
    "  Federal Aviation Agency Flight Service Station, and they should\r\n"
    "  be able to give it to you quickly.\r\n"
    "\r\n"
    "  You must also know your location's latitude & longitude.\r\n"
    "\r\n"
    "Continue (Y/n)? ";
constexpr std::string_view title = "                     Satellite Aiming Chart\r\n\r\n";
// The text runs on to the latitude prompt, so main discards the "d" key without echoing it and
// echoes the latitude straight after this text.
constexpr std::string_view formQuestion =
    "\r\n Do you wish to input location data as decimal Degrees (i.e. 32.00)\r\n"
    "  or as Degrees / Minutes / Seconds (i.e. 32 00' 00' ')\r\n"
    "      (D)=Decimal      (M)=Minutes/Seconds\r\n"
    "\r\n"
    "  Latitude: ? ";
constexpr std::string_view outputQuestion = "\r\n\r\n Ouput to [S]creen    or    Screen and [P]rinter ?\r\n";
constexpr std::string_view rule = "----------------------------------------------------------------------\r\n";
constexpr std::string_view headings =
    "Satellite     Assigned       Azimuth        Azimuth        Elevation\r\n"
    "               Orbit          True          Magnetic\r\n";
constexpr std::string_view notVisible = "      ***  Satellite Not Visible at this location     ***\r\n";
constexpr std::string_view closingQuestion = "  Press <SPACE BAR> to END, any other key for another";

// Gathers the output in one buffer and writes it to descriptor 1 only when the next piece would
// not fit, and once more on destruction.
class Output {
 public:
  ~Output() { flush(); }
  void put(std::string_view text) {
    if (length_ + text.size() > sizeof buffer_) flush();
    std::memcpy(buffer_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  // count must not exceed the length of the blank literal; the callers here ask for 16 at most.
  void spaces(std::size_t count) { put(std::string_view("                                        ", count)); }
  // A right-aligned field of `width` characters with `places` decimals.
  void number(double value, int width, int places) {
    char digits[32];
    int n = 0;
    // Only one or two places are provided for: anything but 1 is scaled by 100.
    const double scale = places == 1 ? 10 : 100;
    auto whole = static_cast<std::uint64_t>(std::llround(std::fabs(value) * scale));
    for (int i = 0; i < places; ++i, whole /= 10) digits[n++] = static_cast<char>('0' + whole % 10);
    digits[n++] = '.';
    // Runs at least once, so that a value below 1 still gets a zero before its point.
    do {
      digits[n++] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    // The sign comes from the value before rounding, so -0.04 with one decimal prints as "-0.0".
    if (value < 0) digits[n++] = '-';
    while (n < width) digits[n++] = ' ';
    char field[32];
    for (int i = 0; i < n; ++i) field[i] = digits[n - 1 - i];
    put(std::string_view(field, static_cast<std::size_t>(n)));
  }

 private:
  // write may take only part of what it is given, so the loop goes on from the first byte not yet
  // taken. On failure _Exit skips the destructors, so ~Output does not try to write again.
  void flush() {
    std::size_t done = 0;
    while (done < length_) {
      const ssize_t wrote = ::write(1, buffer_ + done, length_ - done);
      if (wrote <= 0) std::_Exit(1);
      done += static_cast<std::size_t>(wrote);
    }
    length_ = 0;
  }
  char buffer_[64 * 1024];
  std::size_t length_ = 0;
};

// Reads standard input to its end before the first reply is used. text_ does not change after
// that, so the views line() hands out stay valid as long as the Script does.
class Script {
 public:
  Script() {
    char chunk[65536];
    for (ssize_t got; (got = ::read(0, chunk, sizeof chunk)) > 0;) text_.append(chunk, static_cast<std::size_t>(got));
  }
  bool atEnd() const { return at_ >= text_.size(); }
  // A blank past the end is the key that ends main's loop, so a script that stops short still ends
  // the run.
  char key() { return atEnd() ? ' ' : text_[at_++]; }
  // Gives the text up to the carriage return and steps over it, so that the next key() or line()
  // starts on the following reply. At the end of the input the reply is empty.
  std::string_view line() {
    const std::size_t start = at_;
    while (!atEnd() && text_[at_] != '\r') ++at_;
    const std::string_view reply(text_.data() + start, at_ - start);
    if (!atEnd()) ++at_;
    return reply;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// The copy supplies the terminating zero strtof needs, which a view into the script lacks. An
// empty reply gives 0.
float number(std::string_view reply) { return std::strtof(std::string(reply).c_str(), nullptr); }

// asin(v) as atan(v / sqrt(1 - v * v)): 0.5 gives atan(0.577), about 0.524. From 1 on in size, the
// root would be zero or of a negative number, so the right angle of v's sign is returned instead.
double arcSineThroughArcTangent(float v) {
  const double halfPi = M_PI / 2;
  if (!(std::fabs(v) < 1)) return v >= 1 ? halfPi : -halfPi;
  const double wide = v;
  return std::atan(wide / std::sqrt(1 - wide * wide));
}

void chart(Output& out, std::string_view name, float deviation, float latitude, float longitude) {
  out.spaces(14);
  out.put("Satellite Aiming Chart for ");
  out.put(name);
  out.put("\r\n");
  out.spaces(14);
  out.put("Latitude: ");
  out.number(latitude, 6, 2);
  out.put(" Longitude: ");
  out.number(longitude, 6, 2);
  out.put("\r\n");
  out.put(rule);
  out.put(headings);
  out.put(rule);

  const auto latitudeRadians = static_cast<float>(static_cast<double>(latitude) * c::degreesToRadians);
  const double latitudeCosine = std::cos(latitudeRadians);
  const double latitudeTangent = std::tan(latitudeRadians);
  // A factor from 0 to 1 keeps the sign of the difference's cosine and cannot enlarge it, so the
  // difference alone may rule a satellite out. At latitude 120 the cosine is -0.5 and would turn
  // the sign, so that shortcut is left out.
  const bool differenceDecides = latitudeCosine >= 0 && latitudeCosine <= 1;
  c::SatelliteTable table;
  table.rewind();
  for (c::SatelliteEntry s = table.next(); !c::isEndMarker(s); s = table.next()) {
    out.put(s.name);
    // The sizes are unsigned: without the test, a name longer than 16 would wrap round to a huge
    // count.
    out.spaces(s.name.size() < 16 ? 16 - s.name.size() : 0);
    out.number(s.orbitPosition, 5, 1);
    const auto difference = static_cast<float>(static_cast<double>(longitude) - s.orbitPosition);
    if (differenceDecides && c::hiddenByDifference(difference)) {
      out.put(notVisible);
      continue;
    }
    const auto radians = static_cast<float>(static_cast<double>(difference) * c::degreesToRadians);
    // The cosine of the arc between the location and the point below the satellite. Latitude 32
    // and a difference of -4 give 0.848 * 0.998 = 0.846, an arc of about 32.2 degrees.
    const auto cosineOfArc = static_cast<float>(std::cos(radians) * latitudeCosine);
    if (c::belowHorizonAt(cosineOfArc)) {
      out.put(notVisible);
      continue;
    }
    const auto centralAngle = static_cast<float>(c::arcCosineRightAngle - arcSineThroughArcTangent(cosineOfArc));
    // The sine and cosine of this complement are the cosine and sine of the central angle, which
    // the elevation's tangent is built from.
    const double fromRightAngle = static_cast<double>(c::elevationRightAngle) - centralAngle;
    const auto ratio =
        static_cast<float>((std::sin(fromRightAngle) - c::earthToOrbitRadius) / std::cos(fromRightAngle));
    const auto elevationRadians = static_cast<float>(std::atan(ratio));
    const auto elevation = static_cast<float>(static_cast<double>(elevationRadians) * c::radiansToDegrees);
    if (!c::aboveHorizon(cosineOfArc, elevation)) {
      out.put(notVisible);
      continue;
    }
    const double arcTangent = std::tan(centralAngle);
    // Two zero tangents would give 0/0, a NaN that would spread into both azimuths; a cosine of 0
    // stands in. When the longitudes agree, rounding may carry the quotient just past -1, which
    // arcSineThroughArcTangent clamps.
    const float azimuthCosine =
        (latitudeTangent == 0 && arcTangent == 0) ? 0.0f : static_cast<float>(-(latitudeTangent / arcTangent));
    const auto azimuthRadians = static_cast<float>(c::arcCosineRightAngle - arcSineThroughArcTangent(azimuthCosine));
    auto trueAzimuth = static_cast<float>(static_cast<double>(azimuthRadians) * c::radiansToDegrees);
    // Folds the difference into the range above -180 up to 180, so that its sign tells the side
    // even across the wrap: longitude 10 and position 350 give -340, which becomes 20.
    double side = std::fmod(static_cast<double>(difference), 360.0);
    if (side > 180) {
      side -= 360;
    } else if (side <= -180) {
      side += 360;
    }
    // The arc cosine cannot tell one side from the other. In the example of latitude 32 and
    // difference -4 it gives about 172.5, which is mirrored to 187.5; a deviation of 9 then makes
    // the magnetic azimuth 178.5.
    if (side < 0) trueAzimuth = static_cast<float>(static_cast<double>(c::fullCircleDegrees) - trueAzimuth);
    const auto magneticAzimuth = static_cast<float>(static_cast<double>(trueAzimuth) - deviation);
    out.spaces(9);
    out.number(trueAzimuth, 5, 1);
    out.spaces(10);
    out.number(magneticAzimuth, 5, 1);
    out.spaces(11);
    out.number(elevation, 5, 1);
    out.put("\r\n");
  }
}

}  // namespace

int main() {
  Script script;
  // Static, so the large buffer stays off the stack and the last flush comes from the destructor,
  // after main returns.
  static Output out;
  out.put(introduction);
  const char answer = script.key();
  out.put(std::string_view(&answer, 1));
  script.key();  // the reply's end
  out.put("\r\n");
  out.put(title);
  // The reads must follow the script's order exactly, since a reply is known only by its place. In
  // "y\rDallas\r9\rd32\r97\rs " the loop starts at "Dallas", and the final blank ends it.
  for (;;) {
    out.put("Location name: ");
    const std::string name(script.line());
    out.put(name);
    out.put("\r\nMagnetic Deviation? ");
    const std::string_view deviation = script.line();
    out.put(deviation);
    out.put("\r\n");
    out.put(formQuestion);
    script.key();  // "d"
    const std::string_view latitude = script.line();
    out.put(latitude);
    out.put("\r\n\r\n Longitude: ? ");
    const std::string_view longitude = script.line();
    out.put(longitude);
    out.put(outputQuestion);
    script.key();  // "s"
    chart(out, name, number(deviation), number(latitude), number(longitude));
    out.put(closingQuestion);
    if (script.key() == ' ') break;
  }
  return 0;
}
