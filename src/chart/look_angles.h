#pragma once

#include <bit>
#include <optional>

#include "arithmetic/extended_float.h"

namespace tavir::chart {

// Where the dish must point for one satellite. Angles in degrees unless noted.
struct LookAngles {
  float positionDifference;  // station longitude minus orbit position, unreduced
  float centralAngle;        // radians, station to the point under the satellite
  float elevation;
  float trueAzimuth;      // clockwise from true north
  float magneticAzimuth;  // true azimuth minus deviation, not brought into 0..360
  bool visible;           // elevation above 0, and not straight through the earth
};

// What the look angles need of the station's latitude alone, worked out once
// a chart rather than once a satellite: the same values the computation
// would take itself.
class LatitudeTerms {
 public:
  // The terms of a latitude in radians.
  explicit LatitudeTerms(float latitudeRadians);
  // Terms of the given cosine and tangent, as they are (for the proofs).
  static LatitudeTerms ofValues(arithmetic::ExtendedFloat cosine, arithmetic::ExtendedFloat tangent);

  // The extended cosine and tangent of the latitude. Where the terms are
  // estimated, the chart's steps seldom need them, so they are worked out
  // the first time one is asked for.
  arithmetic::ExtendedFloat cosine() const;
  arithmetic::ExtendedFloat tangent() const;
  // The cosine lies in [0, 1], so that hiddenByDifference may decide.
  bool differenceDecides() const { return differenceDecides_; }
  // Whether the estimated steps of the cosine of the arc and of the azimuth
  // cosine may take the two as doubles: for a latitude from 2^-12 to 1.45
  // in size their estimates (within cosineEstimateBound and
  // tangentEstimateBound of the extended values), elsewhere the extended
  // values rounded, where both are doubles of a normal size and the tangent
  // is not 0.
  bool estimated() const { return estimated_; }
  double cosineAsDouble() const { return cosineAsDouble_; }
  double tangentAsDouble() const { return tangentAsDouble_; }

 private:
  LatitudeTerms() = default;
  void takeRoundedDoubles();

  float latitude_ = 0;
  mutable bool extendedKnown_ = false;
  mutable arithmetic::ExtendedFloat cosine_;
  mutable arithmetic::ExtendedFloat tangent_;
  bool differenceDecides_ = false;
  bool estimated_ = false;
  double cosineAsDouble_ = 0;
  double tangentAsDouble_ = 0;

  void workOutExtended() const;
};

LatitudeTerms latitudeTerms(float latitudeRadians);

// Longitude and orbit position are degrees counted westward; the latitude is
// the entered degrees times degreesToRadians, stored as a float. Every field of
// the result is finite for every finite input.
LookAngles computeLookAngles(float latitudeRadians, float longitudeDegrees, float magneticDeviation,
                             float orbitPosition);

// The same, with the latitude's terms from latitudeTerms(latitudeRadians).
LookAngles computeLookAngles(const LatitudeTerms& terms, float longitudeDegrees, float magneticDeviation,
                             float orbitPosition);

// What the chart shows: the same for a satellite above the horizon; for one
// below it only positionDifference and visible, the other fields 0, since
// nothing else of it is shown.
LookAngles computeShownLookAngles(const LatitudeTerms& terms, float longitudeDegrees, float magneticDeviation,
                                  float orbitPosition);

// The steps from the cosine of the arc to the elevation in degrees, as
// computeLookAngles takes them.
struct Elevation {
  float centralAngle;  // radians
  float degrees;
};
Elevation elevationAt(float cosineOfArc);

// The steps elevationAt and the azimuth take from one float to the next,
// each giving exactly the float its extended steps give (fullSteps below):
// where a double-precision estimate settles that float (estimatedSteps), it
// is taken from the estimate (tools/look_angle_estimate_proof goes through
// every float an estimate is used for, on both extended types).
// The right angle of the arc-cosine steps less the arc sine of v, taken
// through the arc tangent: the central angle of a cosine of the arc, and the
// azimuth of an azimuth cosine, in radians.
float rightAngleLessArcSine(float v);
// The elevation's ratio (sin b - r) / cos b, b the elevation's right angle
// less the central angle and r the earth's radius over the orbit's.
float elevationRatio(float centralAngle);
// The elevation in radians from that ratio.
float arcTangentOfRatio(float ratio);

// The extended steps alone.
namespace fullSteps {
float rightAngleLessArcSine(float v);
float elevationRatio(float centralAngle);
float arcTangentOfRatio(float ratio);
float cosineOfArc(const LatitudeTerms& terms, float differenceRadians);
float azimuthCosine(const LatitudeTerms& terms, float centralAngle);
}  // namespace fullSteps

// The estimates alone: the float, where the estimate settles it; nothing
// where it doesn't, nor outside the arguments it is used for (2^-12 <= |v| < 1,
// 2^-12 <= central angle <= 1.45, 2^-12 <= ratio <= 2^12).
namespace estimatedSteps {
std::optional<float> rightAngleLessArcSine(float v);
std::optional<float> elevationRatio(float centralAngle);
std::optional<float> arcTangentOfRatio(float ratio);

// The two steps that read the station's latitude terms as well, over the
// latitude's cosine k and tangent l as doubles (LatitudeTerms, within
// cosineEstimateBound and tangentEstimateBound of the extended ones): the cosine
// of the arc, cos(d) k, for a position difference in radians d with
// 2^-12 <= |d| <= 6.5; and the azimuth cosine, -(l / tan b), for a central
// angle b from 2^-12 to 1.45. The estimates of cos d and tan b are within
// cosineEstimateBound (absolutely) and tangentEstimateBound (relatively) of
// the extended functions for every such float (the proof checks each).
std::optional<float> cosineOfArc(double latitudeCosine, float differenceRadians);
std::optional<float> azimuthCosine(double latitudeTangent, float centralAngle);
inline constexpr double cosineEstimateBound = 0x1p-49;
inline constexpr double tangentEstimateBound = 0x1p-46;
}  // namespace estimatedSteps

// Whether the satellite is above the horizon, from the cosine of the arc and
// the elevation worked out from it. A cosine of -1 or less, which only the
// equator gives, with the satellite straight through the earth, is below
// the horizon whatever the steps make of it: their arc sine takes its limit
// there, with the short right angle, and would put the satellite overhead.
inline bool aboveHorizon(float cosineOfArc, float elevationDegrees) {
  return elevationDegrees > 0 && !(cosineOfArc <= -1.0f);
}

// Whether a cosine of the arc leaves the satellite below the horizon, known
// before the steps that follow it: for every float c, exactly when
// aboveHorizon(c, elevationAt(c).degrees) is false (tools/visibility_proof.cpp
// goes through all of them). The steps put a NaN above the horizon; so does
// this.
inline constexpr float lowestVisibleArcCosine = std::bit_cast<float>(0x3E1B2F04u);  // 0.1515
inline bool belowHorizonAt(float cosineOfArc) { return cosineOfArc < lowestVisibleArcCosine; }

// The cosine of the arc as the look angles work it out from the position
// difference (longitude minus orbit position, in degrees).
float cosineOfArc(const LatitudeTerms& terms, float positionDifference);

// Whether a position difference alone leaves the satellite below the horizon,
// before its cosine of the arc is worked out. For every float d with
// nearestHiddenDifference <= |d| <= farthestHiddenDifference,
// cosineOfArc over a latitude cosine of 1 is below lowestVisibleArcCosine
// (tools/visibility_proof.cpp goes through all of them); a latitude cosine in
// [0, 1] only brings the product, rounded, towards 0 or below it. So it may
// decide only where LatitudeTerms::differenceDecides(), and only "below": any
// other difference takes the full steps.
inline constexpr float nearestHiddenDifference = 81.5f;
inline constexpr float farthestHiddenDifference = 278.5f;
inline bool hiddenByDifference(float positionDifference) {
  const float size = positionDifference < 0 ? -positionDifference : positionDifference;
  return size >= nearestHiddenDifference && size <= farthestHiddenDifference;
}

}  // namespace tavir::chart
