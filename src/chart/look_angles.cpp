#include "chart/look_angles.h"

#include "arithmetic/extended_float.h"
#include "arithmetic/extended_trigonometry.h"
#include "arithmetic/float_remainder.h"
#include "arithmetic/trigonometric_tables.h"
#include "chart/angle_constants.h"

namespace tavir::chart {
namespace {

using arithmetic::ExtendedFloat;

const ExtendedFloat halfPi = arithmetic::extendedFromWords(arithmetic::trigonometricTables::halfPi[0]);

// Rounds an extended-precision result to the float it is kept as; from half
// an ulp above the largest float on, an infinity of the value's sign.
float stored(ExtendedFloat value) { return arithmetic::roundedToFloat(value); }

// The arc-tangent half of "right angle minus atan(v / sqrt(1 - v*v))". Where
// the quotient does not exist (|v| >= 1, which the short right angle makes
// happen near the station's meridian) or is not finite, it takes its limit, so
// a satellite straight north or south still gets an azimuth.
ExtendedFloat arcSineThroughArcTangent(float v) {
  const ExtendedFloat wide = v;
  if (!(arithmetic::absoluteValue(wide) < 1)) {
    return wide >= 1 ? halfPi : -halfPi;
  }
  const ExtendedFloat quotient = wide / arithmetic::squareRoot(1 - wide * wide);
  if (!arithmetic::isFinite(quotient)) {
    return wide > 0 ? halfPi : -halfPi;
  }
  return arithmetic::arcTangent(quotient);
}

// Position difference brought into (-180, 180]: which side of the station's
// meridian the satellite is on, wherever the two values lie on the circle.
ExtendedFloat sideOfMeridian(float positionDifference) {
  const ExtendedFloat fullCircle = fullCircleDegrees;
  ExtendedFloat reduced = arithmetic::exactRemainder(positionDifference, fullCircleDegrees);
  if (reduced > fullCircle / 2) {
    reduced -= fullCircle;
  } else if (reduced <= -fullCircle / 2) {
    reduced += fullCircle;
  }
  return reduced;
}

}  // namespace

LatitudeTerms latitudeTerms(float latitudeRadians) {
  const ExtendedFloat latitude = latitudeRadians;
  const ExtendedFloat cosine = arithmetic::cosine(latitude);
  return LatitudeTerms{cosine, arithmetic::tangent(latitude), cosine >= 0 && cosine <= 1};
}

LookAngles computeLookAngles(float latitudeRadians, float longitudeDegrees, float magneticDeviation,
                             float orbitPosition) {
  return computeLookAngles(latitudeTerms(latitudeRadians), longitudeDegrees, magneticDeviation, orbitPosition);
}

Elevation elevationAt(float cosineOfArc) {
  const float centralAngle = stored(arcCosineRightAngle - arcSineThroughArcTangent(cosineOfArc));
  const ExtendedFloat fromRightAngle = static_cast<ExtendedFloat>(elevationRightAngle) - centralAngle;
  const arithmetic::SineAndCosine both = arithmetic::sineAndCosine(fromRightAngle);
  const float elevationRatio = stored((both.sine - earthToOrbitRadius) / both.cosine);
  const float elevationRadians = stored(arithmetic::arcTangent(static_cast<ExtendedFloat>(elevationRatio)));
  return Elevation{centralAngle, stored(static_cast<ExtendedFloat>(elevationRadians) * radiansToDegrees)};
}

namespace {

// The first steps, which every satellite needs.
struct Arc {
  float positionDifference;
  float cosineOfArc;
};

float positionDifferenceOf(float longitudeDegrees, float orbitPosition) {
  return stored(static_cast<ExtendedFloat>(longitudeDegrees) - orbitPosition);
}

float radiansOf(float positionDifference) {
  return stored(static_cast<ExtendedFloat>(positionDifference) * degreesToRadians);
}

float cosineOfArcAt(const LatitudeTerms& terms, float differenceRadians) {
  return stored(arithmetic::cosine(static_cast<ExtendedFloat>(differenceRadians)) * terms.cosine);
}

}  // namespace

float cosineOfArc(const LatitudeTerms& terms, float positionDifference) {
  return cosineOfArcAt(terms, radiansOf(positionDifference));
}

namespace {

Arc arcTo(const LatitudeTerms& terms, float longitudeDegrees, float orbitPosition) {
  const float positionDifference = positionDifferenceOf(longitudeDegrees, orbitPosition);
  return Arc{positionDifference, cosineOfArcAt(terms, radiansOf(positionDifference))};
}

LookAngles lookAnglesOver(const LatitudeTerms& terms, const Arc& arc, float magneticDeviation) {
  const auto [centralAngle, elevation] = elevationAt(arc.cosineOfArc);

  // Only the equator (tan 0) over a zero tangent of the arc gives 0/0; the
  // azimuth is then taken as if the ratio were 0. A quotient that overflows
  // stays infinite and is turned into a right angle just below.
  const ExtendedFloat latitudeTangent = terms.tangent;
  const ExtendedFloat arcTangent = arithmetic::tangent(static_cast<ExtendedFloat>(centralAngle));
  const float azimuthCosine =
      (latitudeTangent == 0 && arcTangent == 0) ? 0.0f : stored(-(latitudeTangent / arcTangent));

  const float azimuthRadians = stored(arcCosineRightAngle - arcSineThroughArcTangent(azimuthCosine));
  float trueAzimuth = stored(static_cast<ExtendedFloat>(azimuthRadians) * radiansToDegrees);

  // The side is judged on the circle, not on the raw difference: a station at
  // 0.1 and a satellite at 350 are 10.1 degrees apart, the satellite to the
  // east. Everything else uses the difference as it stands.
  if (sideOfMeridian(arc.positionDifference) < 0) {
    trueAzimuth = stored(static_cast<ExtendedFloat>(fullCircleDegrees) - trueAzimuth);
  }
  const float magneticAzimuth = stored(static_cast<ExtendedFloat>(trueAzimuth) - magneticDeviation);

  return LookAngles{arc.positionDifference,
                    centralAngle,
                    elevation,
                    trueAzimuth,
                    magneticAzimuth,
                    aboveHorizon(arc.cosineOfArc, elevation)};
}

}  // namespace

LookAngles computeLookAngles(const LatitudeTerms& terms, float longitudeDegrees, float magneticDeviation,
                             float orbitPosition) {
  // Each step computes in extended precision and keeps its result as a float;
  // the charts are defined by exactly these roundings.
  return lookAnglesOver(terms, arcTo(terms, longitudeDegrees, orbitPosition), magneticDeviation);
}

LookAngles computeShownLookAngles(const LatitudeTerms& terms, float longitudeDegrees, float magneticDeviation,
                                  float orbitPosition) {
  const float positionDifference = positionDifferenceOf(longitudeDegrees, orbitPosition);
  const LookAngles hidden{positionDifference, 0, 0, 0, 0, false};
  // Most satellites below the horizon are known from the difference alone,
  // the rest from the cosine of the arc.
  if (terms.differenceDecides && hiddenByDifference(positionDifference)) return hidden;
  const Arc arc{positionDifference, cosineOfArc(terms, positionDifference)};
  if (belowHorizonAt(arc.cosineOfArc)) return hidden;
  return lookAnglesOver(terms, arc, magneticDeviation);
}

}  // namespace tavir::chart
