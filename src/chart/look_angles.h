#pragma once

namespace tavir::chart {

// Where the dish must point for one satellite. Angles in degrees unless noted.
struct LookAngles {
  float positionDifference;  // station longitude minus orbit position, unreduced
  float centralAngle;        // radians, station to the point under the satellite
  float elevation;
  float trueAzimuth;      // clockwise from true north
  float magneticAzimuth;  // true azimuth minus deviation, not brought into 0..360
  bool visible;           // elevation above 0
};

// What the look angles need of the station's latitude alone, worked out once
// a chart rather than once a satellite: the same values the computation
// would take itself.
struct LatitudeTerms {
  long double cosine;
  long double tangent;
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

}  // namespace tavir::chart
