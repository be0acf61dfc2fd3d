#include "chart/look_angles.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "arithmetic/extended_float.h"
#include "arithmetic/extended_to_double.h"
#include "arithmetic/extended_trigonometry.h"
#include "arithmetic/float_operations.h"
#include "arithmetic/float_remainder.h"
#include "arithmetic/trigonometric_tables.h"
#include "arithmetic/trigonometry_estimates.h"
#include "chart/angle_constants.h"

namespace tavir::chart {
namespace {

using arithmetic::ExtendedFloat;

const ExtendedFloat halfPi = arithmetic::extendedFromWords(arithmetic::trigonometricTables::halfPi[0]);

// The bounds of the arguments the estimates are used for, beyond which the
// extended steps alone are taken.
constexpr double leastEstimatedArgument = 0x1p-12;
constexpr float largestEstimatedCentralAngle = 1.45f;
constexpr double largestEstimatedRatio = 0x1p12;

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
// Exact in floats: the remainder is a float, and where the full circle is
// taken off or added the two lie within a factor of 2 of each other.
float sideOfMeridian(float positionDifference) {
  const float reduced = arithmetic::exactRemainder(positionDifference, fullCircleDegrees);
  if (reduced > fullCircleDegrees / 2) return reduced - fullCircleDegrees;
  if (reduced <= -fullCircleDegrees / 2) return reduced + fullCircleDegrees;
  return reduced;
}

}  // namespace

void LatitudeTerms::workOutExtended() const {
  if (extendedKnown_) return;
  const ExtendedFloat latitude = latitude_;
  cosine_ = arithmetic::cosine(latitude);
  tangent_ = arithmetic::tangent(latitude);
  extendedKnown_ = true;
}

ExtendedFloat LatitudeTerms::cosine() const {
  workOutExtended();
  return cosine_;
}

ExtendedFloat LatitudeTerms::tangent() const {
  workOutExtended();
  return tangent_;
}

void LatitudeTerms::takeRoundedDoubles() {
  const std::optional<double> cosine = arithmetic::roundedToDouble(cosine_);
  const std::optional<double> tangent = arithmetic::roundedToDouble(tangent_);
  // Far from the doubles' underflow and overflow, so that each is within
  // 2^-53 of its extended value, relatively, and so is each product and
  // quotient the estimates form with it.
  auto normal = [](const std::optional<double>& value) {
    return value && std::fabs(*value) >= 0x1p-500 && std::fabs(*value) <= 0x1p500;
  };
  if (normal(cosine) && normal(tangent)) {
    estimated_ = true;
    cosineAsDouble_ = *cosine;
    tangentAsDouble_ = *tangent;
  }
}

LatitudeTerms::LatitudeTerms(float latitudeRadians) : latitude_(latitudeRadians) {
  const double size = std::fabs(static_cast<double>(latitudeRadians));
  if (size >= leastEstimatedArgument && size <= largestEstimatedCentralAngle) {
    // The estimates the proof bounds over these floats (the extended cosine
    // is even and the tangent odd, bit for bit). Within 2^-49 of the
    // extended cosine, an estimate of at least 2^-40 and at most 1 - 2^-40
    // puts it in [0, 1]; here it lies between 0.12 and 1 - 2^-25.
    cosineAsDouble_ = arithmetic::cosineEstimate(size);
    const double tangent = arithmetic::tangentEstimate(size);
    tangentAsDouble_ = latitudeRadians < 0 ? -tangent : tangent;
    estimated_ = true;
    differenceDecides_ = cosineAsDouble_ >= 0x1p-40 && cosineAsDouble_ <= 1 - 0x1p-40;
    return;
  }
  workOutExtended();
  differenceDecides_ = cosine_ >= 0 && cosine_ <= 1;
  takeRoundedDoubles();
}

LatitudeTerms LatitudeTerms::ofValues(ExtendedFloat cosine, ExtendedFloat tangent) {
  LatitudeTerms terms;
  terms.cosine_ = cosine;
  terms.tangent_ = tangent;
  terms.extendedKnown_ = true;
  terms.differenceDecides_ = cosine >= 0 && cosine <= 1;
  terms.takeRoundedDoubles();
  return terms;
}

LatitudeTerms latitudeTerms(float latitudeRadians) { return LatitudeTerms(latitudeRadians); }

LookAngles computeLookAngles(float latitudeRadians, float longitudeDegrees, float magneticDeviation,
                             float orbitPosition) {
  return computeLookAngles(latitudeTerms(latitudeRadians), longitudeDegrees, magneticDeviation, orbitPosition);
}

namespace {

// The float that every value within margin of estimate rounds to, if there
// is one. The extended steps' value lies within the margin of the estimate
// wherever the estimate is used, and rounds to the float monotonically, so
// it rounds to that float too (each use is checked over every float it
// takes: tools/look_angle_estimate_proof).
std::optional<float> settledFloat(double estimate, double margin) {
  const float low = static_cast<float>(estimate - margin);
  const float high = static_cast<float>(estimate + margin);
  if (std::bit_cast<std::uint32_t>(low) != std::bit_cast<std::uint32_t>(high)) return std::nullopt;
  return low;
}

}  // namespace

namespace fullSteps {

float rightAngleLessArcSine(float v) { return stored(arcCosineRightAngle - arcSineThroughArcTangent(v)); }

float elevationRatio(float centralAngle) {
  const ExtendedFloat fromRightAngle = static_cast<ExtendedFloat>(elevationRightAngle) - centralAngle;
  const arithmetic::SineAndCosine both = arithmetic::sineAndCosine(fromRightAngle);
  return stored((both.sine - earthToOrbitRadius) / both.cosine);
}

float arcTangentOfRatio(float ratio) { return stored(arithmetic::arcTangent(static_cast<ExtendedFloat>(ratio))); }

float cosineOfArc(const LatitudeTerms& terms, float differenceRadians) {
  return stored(arithmetic::cosine(static_cast<ExtendedFloat>(differenceRadians)) * terms.cosine());
}

float azimuthCosine(const LatitudeTerms& terms, float centralAngle) {
  // Only the equator (tan 0) over a zero tangent of the arc gives 0/0; the
  // azimuth is then taken as if the ratio were 0. A quotient that overflows
  // stays infinite and is turned into a right angle by the arc-cosine step.
  const ExtendedFloat latitudeTangent = terms.tangent();
  const ExtendedFloat arcTangent = arithmetic::tangent(static_cast<ExtendedFloat>(centralAngle));
  return (latitudeTangent == 0 && arcTangent == 0) ? 0.0f : stored(-(latitudeTangent / arcTangent));
}

}  // namespace fullSteps

namespace estimatedSteps {

std::optional<float> rightAngleLessArcSine(float v) {
  const double size = std::fabs(static_cast<double>(v));
  if (!(size >= leastEstimatedArgument && size < 1)) return std::nullopt;
  // The arc sine within about 2^-51 of the exact one, the margin 2^7 times
  // that.
  const double arcSine = arithmetic::arcSineEstimate(size);
  return settledFloat(static_cast<double>(arcCosineRightAngle) + (v < 0 ? arcSine : -arcSine), 0x1p-44);
}

std::optional<float> elevationRatio(float centralAngle) {
  if (!(centralAngle >= leastEstimatedArgument && centralAngle <= largestEstimatedCentralAngle)) return std::nullopt;
  // The difference (0.12 to 1.5703) is exact, as in the extended steps; the
  // sine and cosine within about 2^-51, absolutely, the quotient q within
  // (1 + |q|) 2^-50 / cosine (the cosine is 5e-4 or more), the margin 2^4
  // times that.
  const double fromRightAngle = static_cast<double>(elevationRightAngle) - centralAngle;
  const arithmetic::SineAndCosineEstimate both = arithmetic::sineAndCosineEstimate(fromRightAngle);
  const double estimate = (both.sine - static_cast<double>(earthToOrbitRadius)) / both.cosine;
  return settledFloat(estimate, (1 + std::fabs(estimate)) * 0x1p-46 / both.cosine);
}

std::optional<float> arcTangentOfRatio(float ratio) {
  if (!(ratio >= leastEstimatedArgument && ratio <= largestEstimatedRatio)) return std::nullopt;
  // Within about 2^-51 of the exact value, which is at least 2^-13 here
  // (relatively, below 1/16): the margin is 2^-44 of it.
  const double estimate = arithmetic::arcTangentEstimate(ratio);
  return settledFloat(estimate, estimate * 0x1p-44);
}

std::optional<float> cosineOfArc(double latitudeCosine, float differenceRadians) {
  const double size = std::fabs(static_cast<double>(differenceRadians));
  if (!(size >= leastEstimatedArgument && size <= 6.5)) return std::nullopt;
  // k is within 2^-49 of the extended steps' (an estimate) or 2^-53 (that
  // one rounded), and at most 1 in size. The extended steps' product is
  // then within 2^-49 of this one's from the cosines, 2^-49 from k and
  // 2^-52 from the roundings of the two products: the margin is 2^2.9 times
  // the sum.
  return settledFloat(arithmetic::cosineEstimate(size) * latitudeCosine, 0x1p-45);
}

std::optional<float> azimuthCosine(double latitudeTangent, float centralAngle) {
  if (!(centralAngle >= leastEstimatedArgument && centralAngle <= largestEstimatedCentralAngle)) return std::nullopt;
  // l is within 2^-46 of the extended steps', relatively (an estimate), or
  // 2^-53 (that one rounded), and is not 0. The quotient is then within
  // 2^-46 + 2^-46 + 2^-51 of the extended steps', relatively (the tangents,
  // l, the roundings of the two quotients): the margin is 2^3 times that.
  const double estimate = -(latitudeTangent / arithmetic::tangentEstimate(centralAngle));
  const double size = std::fabs(estimate);
  if (!(size <= 0x1p64)) return std::nullopt;
  return settledFloat(estimate, size * 0x1p-42);
}

}  // namespace estimatedSteps

float rightAngleLessArcSine(float v) {
  if (const auto settled = estimatedSteps::rightAngleLessArcSine(v)) return *settled;
  return fullSteps::rightAngleLessArcSine(v);
}

float elevationRatio(float centralAngle) {
  if (const auto settled = estimatedSteps::elevationRatio(centralAngle)) return *settled;
  return fullSteps::elevationRatio(centralAngle);
}

float arcTangentOfRatio(float ratio) {
  if (const auto settled = estimatedSteps::arcTangentOfRatio(ratio)) return *settled;
  return fullSteps::arcTangentOfRatio(ratio);
}

Elevation elevationAt(float cosineOfArc) {
  const float centralAngle = rightAngleLessArcSine(cosineOfArc);
  const float elevationRadians = arcTangentOfRatio(elevationRatio(centralAngle));
  return Elevation{centralAngle, arithmetic::productOfFloats(elevationRadians, radiansToDegrees)};
}

namespace {

// The first steps, which every satellite needs.
struct Arc {
  float positionDifference;
  float cosineOfArc;
};

float positionDifferenceOf(float longitudeDegrees, float orbitPosition) {
  return arithmetic::differenceOfFloats(longitudeDegrees, orbitPosition);
}

float radiansOf(float positionDifference) { return arithmetic::productOfFloats(positionDifference, degreesToRadians); }

float cosineOfArcAt(const LatitudeTerms& terms, float differenceRadians) {
  if (terms.estimated()) {
    if (const auto settled = estimatedSteps::cosineOfArc(terms.cosineAsDouble(), differenceRadians)) return *settled;
  }
  return fullSteps::cosineOfArc(terms, differenceRadians);
}

float azimuthCosineAt(const LatitudeTerms& terms, float centralAngle) {
  if (terms.estimated()) {
    if (const auto settled = estimatedSteps::azimuthCosine(terms.tangentAsDouble(), centralAngle)) return *settled;
  }
  return fullSteps::azimuthCosine(terms, centralAngle);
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

  const float azimuthRadians = rightAngleLessArcSine(azimuthCosineAt(terms, centralAngle));
  float trueAzimuth = arithmetic::productOfFloats(azimuthRadians, radiansToDegrees);

  // The side is judged on the circle, not on the raw difference: a station at
  // 0.1 and a satellite at 350 are 10.1 degrees apart, the satellite to the
  // east. Everything else uses the difference as it stands.
  if (sideOfMeridian(arc.positionDifference) < 0) {
    trueAzimuth = arithmetic::differenceOfFloats(fullCircleDegrees, trueAzimuth);
  }
  const float magneticAzimuth = arithmetic::differenceOfFloats(trueAzimuth, magneticDeviation);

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
  if (terms.differenceDecides() && hiddenByDifference(positionDifference)) return hidden;
  const Arc arc{positionDifference, cosineOfArc(terms, positionDifference)};
  if (belowHorizonAt(arc.cosineOfArc)) return hidden;
  return lookAnglesOver(terms, arc, magneticDeviation);
}

}  // namespace tavir::chart
