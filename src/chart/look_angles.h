#pragma once

namespace tavir::chart {

// Where the dish must point for one satellite. Angles in degrees unless noted.
struct LookAngles {
  float positionDifference;  // station longitude minus orbit position, unreduced
  float centralAngle;        // radians, station to the point under the satellite
  float elevation;
  float trueAzimuth;         // clockwise from true north
  float magneticAzimuth;     // true azimuth minus deviation, not brought into 0..360
  bool visible;              // elevation above 0
};

// Longitude and orbit position are degrees counted westward; the latitude is
// the entered degrees times degreesToRadians, stored as a float. Every field of
// the result is finite for every finite input.
LookAngles computeLookAngles(float latitudeRadians, float longitudeDegrees, float magneticDeviation,
                             float orbitPosition);

}  // namespace tavir::chart
