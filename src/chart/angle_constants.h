#pragma once

#include <bit>

namespace tavir::chart {

// The program's own angle constants, held as their exact stored words. Several
// lie a little off the textbook values; the charts depend on these words, so
// they are not to be replaced by better approximations.

// Degrees to radians (beside pi/180 = 0.0174533). Location entry uses it too.
inline constexpr float degreesToRadians = std::bit_cast<float>(0x3C8EF348u);  // 0.01745

// The right angle of the arc-cosine steps (a little below pi/2).
inline constexpr float arcCosineRightAngle = std::bit_cast<float>(0x3FC90E52u);  // 1.57075

// The right angle of the elevation step, different from the one above.
inline constexpr float elevationRightAngle = std::bit_cast<float>(0x3FC90625u);  // 1.5705

// Earth radius over the geostationary orbit radius.
inline constexpr float earthToOrbitRadius = std::bit_cast<float>(0x3E1AEE5Cu);  // 0.1513

// Radians to degrees (beside 180/pi = 57.29578).
inline constexpr float radiansToDegrees = std::bit_cast<float>(0x42653331u);  // 57.3

// Full circle, for putting the azimuth into the western half.
inline constexpr float fullCircleDegrees = std::bit_cast<float>(0x43B40000u);  // 360

}  // namespace tavir::chart
