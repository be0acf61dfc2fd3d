#include "chart/look_angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "arithmetic/extended_to_double.h"
#include "arithmetic/trigonometry_estimates.h"
#include "chart/angle_constants.h"
#include "chart/satellite_table.h"

#include "support/emulated_target.h"
#include "support/program_runner.h"

namespace tavir::chart {
namespace {

// As location entry keeps it: entered degrees times the stored constant,
// rounded to a float (the float product is the correctly rounded one).
float toLatitudeRadians(float latitudeDegrees) { return latitudeDegrees * degreesToRadians; }

LookAngles lookFrom(float latitudeDegrees, float longitude, float deviation, float orbitPosition) {
  return computeLookAngles(toLatitudeRadians(latitudeDegrees), longitude, deviation, orbitPosition);
}

void expectAllFinite(const LookAngles& angles) {
  EXPECT_TRUE(std::isfinite(angles.positionDifference)) << angles.positionDifference;
  EXPECT_TRUE(std::isfinite(angles.centralAngle)) << angles.centralAngle;
  EXPECT_TRUE(std::isfinite(angles.elevation)) << angles.elevation;
  EXPECT_TRUE(std::isfinite(angles.trueAzimuth)) << angles.trueAzimuth;
  EXPECT_TRUE(std::isfinite(angles.magneticAzimuth)) << angles.magneticAzimuth;
}

constexpr double tolerance = 1e-3;

struct WorkedCase {
  float latitude, longitude, deviation, position;
  double elevation;
  bool visible;
  bool azimuthGiven;
  double trueAzimuth, magneticAzimuth;
};

TEST(LookAngles, WorkedValues) {
  const WorkedCase cases[] = {
      {32.0f, 97.0f, 9.0f, 34.5f, 14.633, true, true, 105.434, 96.434},
      {32.0f, 97.0f, 9.0f, 187.0f, -8.604, false, false, 0, 0},
      // 10.1 degrees east of the station on the circle: eastern half.
      {51.5f, 0.1f, 5.0f, 350.0f, 30.277, true, true, 167.127, 162.127},
      {51.5f, 0.1f, 5.0f, 1.0f, 31.044, true, true, 180.821, 175.821},
      // The magnetic azimuth is not brought back into 0..360.
      {51.5f, 0.1f, 200.0f, 1.0f, 31.044, true, true, 180.821, -19.179},
      {51.5f, 0.1f, -200.0f, 1.0f, 31.044, true, true, 180.821, 380.821},
  };
  for (const WorkedCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.latitude << " " << c.longitude << " " << c.deviation << " " << c.position);
    LookAngles angles = lookFrom(c.latitude, c.longitude, c.deviation, c.position);
    EXPECT_NEAR(angles.elevation, c.elevation, tolerance);
    EXPECT_EQ(angles.visible, c.visible);
    if (c.azimuthGiven) {
      EXPECT_NEAR(angles.trueAzimuth, c.trueAzimuth, tolerance);
      EXPECT_NEAR(angles.magneticAzimuth, c.magneticAzimuth, tolerance);
    }
    expectAllFinite(angles);
  }
}

TEST(LookAngles, PositionDifferenceIsKeptUnreduced) {
  EXPECT_EQ(lookFrom(51.5f, 0.1f, 5.0f, 350.0f).positionDifference, 0.1f - 350.0f);
  EXPECT_EQ(lookFrom(40.0f, 10.0f, 0.0f, 383.0f).positionDifference, -373.0f);
  EXPECT_EQ(lookFrom(40.0f, 1000.0f, 0.0f, 1.0f).positionDifference, 999.0f);
}

struct SideCase {
  float longitude, position;
  bool western;  // azimuth reflected into 180..360
};

TEST(LookAngles, AzimuthSideFollowsTheCircle) {
  const SideCase cases[] = {
      {0.1f, 350.0f, false},    // difference -349.9 is 10.1 east
      {350.0f, 1.0f, true},     // difference 349 is 11 west
      {97.0f, 187.0f, true},    // -90
      {97.0f, 34.5f, false},    // 62.5
      {10.0f, 383.0f, true},    // -373 is 13 west
      {0.1f, 1.0f, true},       // -0.9
      {200.0f, 20.0f, false},   // 180 stays 180
      {20.0f, 200.0f, false},   // -180 counts as 180
      {740.0f, 200.0f, false},  // 540 is 180
      {201.0f, 20.0f, true},    // 181 is 179 west
      {-1.0f, 1.0f, true},      // -2
      {721.0f, 1.0f, false},    // 720: on the meridian, kept
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.longitude << " " << c.position);
    LookAngles angles = lookFrom(40.0f, c.longitude, 0.0f, c.position);
    if (c.western) {
      EXPECT_GT(angles.trueAzimuth, 180.0f);
    } else {
      EXPECT_LE(angles.trueAzimuth, 180.5f);  // on the meridian the short right angle gives 180.01
    }
  }
}

TEST(LookAngles, SatelliteOnTheStationsMeridian) {
  // Longitude equal to the position: due south in the north, due north in the south.
  for (float position : {275.0f, 34.5f}) {
    LookAngles north = lookFrom(45.0f, position, 0.0f, position);
    EXPECT_NEAR(north.trueAzimuth, 180.0, 0.05);
    EXPECT_NEAR(north.magneticAzimuth, 180.0, 0.05);
    EXPECT_NEAR(north.elevation, 38.2, 0.05);
    EXPECT_TRUE(north.visible);

    LookAngles south = lookFrom(-45.0f, position, 0.0f, position);
    EXPECT_NEAR(south.trueAzimuth, 0.0, 0.05);
    EXPECT_NEAR(south.elevation, 38.2, 0.05);
  }

  // Within a fraction of a degree of the meridian the arc-cosine argument
  // passes 1; the azimuth stays next to due south, on the proper side.
  for (float offset : {0.05f, 0.3f, 0.6f}) {
    SCOPED_TRACE(offset);
    LookAngles east = lookFrom(60.0f, 275.0f + offset, 3.0f, 275.0f);
    LookAngles west = lookFrom(60.0f, 275.0f - offset, 3.0f, 275.0f);
    EXPECT_NEAR(east.trueAzimuth, 180.0, 1.0);
    EXPECT_LE(east.trueAzimuth, 180.5f);
    EXPECT_NEAR(west.trueAzimuth, 180.0, 1.0);
    EXPECT_GT(west.trueAzimuth, 179.5f);
    EXPECT_NEAR(east.magneticAzimuth, east.trueAzimuth - 3.0f, 1e-4);
    expectAllFinite(east);
    expectAllFinite(west);
  }
}

TEST(LookAngles, EquatorRightUnderASatellite) {
  const float expectedCentralAngle =
      static_cast<float>(static_cast<long double>(arcCosineRightAngle) - std::numbers::pi_v<long double> / 2);
  for (float position : {1.0f, 34.5f, 275.0f, 383.0f}) {
    SCOPED_TRACE(position);
    LookAngles angles = computeLookAngles(0.0f, position, 0.0f, position);
    EXPECT_EQ(angles.centralAngle, expectedCentralAngle);
    EXPECT_GT(angles.elevation, 89.9f);
    EXPECT_TRUE(angles.visible);
    expectAllFinite(angles);
  }
}

TEST(LookAngles, EquatorOppositeASatellite) {
  LookAngles angles = computeLookAngles(0.0f, 214.5f, 0.0f, 34.5f);
  EXPECT_LT(angles.elevation, -89.9f);
  EXPECT_FALSE(angles.visible);
  expectAllFinite(angles);
}

// Beyond 2^31 radians the trigonometric functions still reduce their
// arguments exactly. The central angle is checked against an independent
// double-precision evaluation of the same float inputs.
TEST(LookAngles, HugeArgumentsGiveOrdinaryValues) {
  struct HugeCase {
    float latitude, longitude, deviation, position;
  };
  const HugeCase cases[] = {
      {45.0f, 1e12f, 0.0f, 275.0f},          {1e12f, 1e12f, 0.0f, 275.0f},    {-1e12f, -1e12f, 1e12f, 1.0f},
      {45.0f, 3e38f, 3e38f, 1.0f},           {3e38f, -3e38f, -3e38f, 383.0f}, {51.5f, 0.1f, 3.4e38f, 350.0f},
      {-3.4e38f, 3.4e38f, -3.4e38f, 11.33f},
  };
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.latitude << " " << c.longitude << " " << c.deviation << " " << c.position);
    const float latitudeRadians = toLatitudeRadians(c.latitude);
    LookAngles angles = computeLookAngles(latitudeRadians, c.longitude, c.deviation, c.position);
    expectAllFinite(angles);
    EXPECT_EQ(angles.visible, angles.elevation > 0);

    const float difference = c.longitude - c.position;
    EXPECT_EQ(angles.positionDifference, difference);
    const double differenceRadians = static_cast<float>(difference * degreesToRadians);
    const double cosineOfArc =
        static_cast<float>(std::cos(differenceRadians) * std::cos(static_cast<double>(latitudeRadians)));
    const double centralAngle = static_cast<double>(arcCosineRightAngle) - std::asin(cosineOfArc);
    EXPECT_NEAR(angles.centralAngle, centralAngle, 1e-5);
  }
}

// Every finite input, however odd, yields a finite chart line.
TEST(LookAngles, EveryFiniteInputGivesFiniteResults) {
  std::mt19937 generator(20240611u);
  auto randomFiniteFloat = [&generator] {
    for (;;) {
      const float value = std::bit_cast<float>(static_cast<std::uint32_t>(generator()));
      if (std::isfinite(value)) return value;
    }
  };

  SatelliteTable table;
  for (int sample = 0; sample < 2000; ++sample) {
    const float latitudeDegrees = randomFiniteFloat();
    const float longitude = randomFiniteFloat();
    const float deviation = randomFiniteFloat();
    table.rewind();
    for (SatelliteEntry row = table.next(); !isEndMarker(row); row = table.next()) {
      LookAngles angles =
          computeLookAngles(toLatitudeRadians(latitudeDegrees), longitude, deviation, row.orbitPosition);
      const bool finite = std::isfinite(angles.positionDifference) && std::isfinite(angles.centralAngle) &&
                          std::isfinite(angles.elevation) && std::isfinite(angles.trueAzimuth) &&
                          std::isfinite(angles.magneticAzimuth);
      ASSERT_TRUE(finite) << std::hexfloat << "latitude " << latitudeDegrees << " longitude " << longitude
                          << " deviation " << deviation << " position " << row.orbitPosition;
      ASSERT_EQ(angles.visible, angles.elevation > 0);
    }
  }
}

// The chart's own form leaves out only what a satellite below the horizon
// doesn't show: over the whole table, from stations all over the northern
// half and beyond, what it works out is the full computation's.
TEST(LookAngles, TheShownFormIsTheFullOneWhereItShows) {
  SatelliteTable table;
  int hidden = 0, shown = 0;
  for (int latitudeStep = 0; latitudeStep <= 72; ++latitudeStep) {
    const float latitude = -90.0f + 2.5f * static_cast<float>(latitudeStep);
    for (int longitudeStep = 0; longitudeStep <= 200; ++longitudeStep) {
      const float longitude = -370.0f + 3.7f * static_cast<float>(longitudeStep);
      const LatitudeTerms terms = latitudeTerms(toLatitudeRadians(latitude));
      table.rewind();
      for (SatelliteEntry row = table.next(); !isEndMarker(row); row = table.next()) {
        const LookAngles full = computeLookAngles(terms, longitude, 9.0f, row.orbitPosition);
        const LookAngles part = computeShownLookAngles(terms, longitude, 9.0f, row.orbitPosition);
        ASSERT_EQ(part.visible, full.visible) << latitude << " " << longitude << " " << row.orbitPosition;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(part.positionDifference),
                  std::bit_cast<std::uint32_t>(full.positionDifference));
        if (!full.visible) {
          ++hidden;
          continue;
        }
        ++shown;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(part.centralAngle), std::bit_cast<std::uint32_t>(full.centralAngle));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(part.elevation), std::bit_cast<std::uint32_t>(full.elevation));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(part.trueAzimuth), std::bit_cast<std::uint32_t>(full.trueAzimuth));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(part.magneticAzimuth),
                  std::bit_cast<std::uint32_t>(full.magneticAzimuth));
      }
    }
  }
  EXPECT_GT(hidden, 1000);
  EXPECT_GT(shown, 1000);
}

// At the equator a satellite straight through the earth has a cosine of the
// arc of -1; the steps would put it overhead, but it is below the horizon.
TEST(LookAngles, TheFarSideAtTheEquatorIsNotVisible) {
  const LatitudeTerms equator = latitudeTerms(0.0f);
  const float longitude = 181.03f;  // 180.03 from the satellite at 1.0
  const LookAngles full = computeLookAngles(equator, longitude, 0.0f, 1.0f);
  const LookAngles part = computeShownLookAngles(equator, longitude, 0.0f, 1.0f);
  EXPECT_GT(elevationAt(-1.0f).degrees, 0.0f);  // what the steps alone make of it
  EXPECT_FALSE(full.visible);
  EXPECT_FALSE(part.visible);
  EXPECT_FALSE(aboveHorizon(-1.0f, 90.0f));
  EXPECT_TRUE(aboveHorizon(-0x1.fffffep-1f, 1.0f));
  EXPECT_TRUE(belowHorizonAt(-0x1.fffffep-1f));
  EXPECT_TRUE(belowHorizonAt(-1.0f));
  EXPECT_TRUE(belowHorizonAt(-2.0f));
  EXPECT_FALSE(belowHorizonAt(std::nanf("")));
  EXPECT_TRUE(belowHorizonAt(std::nextafter(lowestVisibleArcCosine, 0.0f)));
  EXPECT_FALSE(belowHorizonAt(lowestVisibleArcCosine));
}

// The proof program on a sample, the same every run: the shortcut decides
// every cosine as the full steps do.
TEST(LookAngles, SampledVisibilityProofFindsNoDifference) {
  int status = -1;  // stays so if the program can't be run
  const std::string output =
      tavir::testing::runShell(TAVIR_TOOL_LAUNCHER TAVIR_BUILD_DIR "/visibility_proof --sample 1000000 14", &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("cosines 5194304, visible "), std::string::npos) << output;
  EXPECT_NE(output.find("least visible 0x1.365e08p-3 (0x3E1B2F04), differences 0"), std::string::npos) << output;
  EXPECT_NE(output.find("position differences taken as hidden "), std::string::npos) << output;
  EXPECT_NE(output.find(", not below 0;"), std::string::npos) << output;
}

// The estimated steps' proof on a sample, the same every run: every float an
// estimate settles is the one the extended steps give.
TEST(LookAngles, SampledEstimateProofFindsNoDifference) {
  int status = -1;  // stays so if the program can't be run
  const std::string output =
      tavir::testing::runShell(TAVIR_TOOL_LAUNCHER TAVIR_BUILD_DIR "/look_angle_estimate_proof --sample 100000 35",
                               &status);
  EXPECT_EQ(status, 0) << output;
  for (const char* step : {"arc-cosine step: 462144 floats, ", "elevation ratio: 231072 floats, ",
                           "arc tangent of the ratio: 231072 floats, "}) {
    const std::size_t at = output.find(step);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_NE(output.find(" settled by the estimate, 0 otherwise than the extended steps\n", at), std::string::npos)
        << output;
  }
  for (const char* estimate : {"cosine of a position difference: 462144 floats, largest error ",
                               "tangent of a central angle: 231072 floats, largest error "}) {
    const std::size_t at = output.find(estimate);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_NE(output.find(", 0 beyond it\n", at), std::string::npos) << output;
  }
  EXPECT_NE(output.find("settled outside the bounds 0;"), std::string::npos) << output;
}

// The estimates over the latitude terms are used only where those terms are
// doubles of a normal size: not at the equator, whose zero tangent takes the
// extended steps' 0/0 rule.
TEST(LookAngles, LatitudeTermsAsDoublesOnlyWhereTheEstimatesHold) {
  const LatitudeTerms dallas = latitudeTerms(toLatitudeRadians(32.8f));
  EXPECT_TRUE(dallas.estimated());
  EXPECT_EQ(dallas.cosineAsDouble(), arithmetic::cosineEstimate(toLatitudeRadians(32.8f)));
  EXPECT_LE(std::fabs(dallas.cosineAsDouble() - *arithmetic::roundedToDouble(dallas.cosine())), 0x1p-50);
  EXPECT_LE(std::fabs(dallas.tangentAsDouble() / *arithmetic::roundedToDouble(dallas.tangent()) - 1), 0x1p-48);
  const LatitudeTerms south = latitudeTerms(-toLatitudeRadians(32.8f));
  EXPECT_EQ(south.tangentAsDouble(), -dallas.tangentAsDouble());
  EXPECT_EQ(south.cosineAsDouble(), dallas.cosineAsDouble());
  // Beyond the estimates' latitudes, the extended values rounded.
  const LatitudeTerms nearThePole = latitudeTerms(toLatitudeRadians(89.0f));
  EXPECT_TRUE(nearThePole.estimated());
  EXPECT_EQ(nearThePole.cosineAsDouble(), arithmetic::roundedToDouble(nearThePole.cosine()));
  EXPECT_EQ(nearThePole.tangentAsDouble(), arithmetic::roundedToDouble(nearThePole.tangent()));
  EXPECT_FALSE(latitudeTerms(0.0f).estimated());
  EXPECT_FALSE(latitudeTerms(-0.0f).estimated());
  EXPECT_TRUE(latitudeTerms(0x1p-149f).estimated());
  // At the equator the azimuth of a satellite on the meridian still comes
  // out of the extended steps' rule.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(fullSteps::azimuthCosine(latitudeTerms(0.0f), 0.0f)), 0u);
}

// Each step as the chart takes it is its extended steps' float, also where
// no estimate is used: at and beyond the bounds, at the limits, at a NaN.
TEST(LookAngles, EstimatedStepsGiveTheExtendedStepsFloats) {
  const float nan = std::nanf("");
  for (const float v :
       {0.0f, -0.0f, 0x1p-13f, 0x1p-12f, -0x1p-12f, 0.5f, -0.75f, 0x1.fffffep-1f, 1.0f, -1.0f, 2.0f, nan}) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rightAngleLessArcSine(v)),
              std::bit_cast<std::uint32_t>(fullSteps::rightAngleLessArcSine(v)))
        << std::hexfloat << v;
  }
  for (const float x : {-4.6e-5f, 0.0f, 0x1p-12f, 0.7f, 1.45f, 1.5f, 0x1p-13f, 0x1p12f, 0x1p13f, -1.0f, nan}) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(elevationRatio(x)),
              std::bit_cast<std::uint32_t>(fullSteps::elevationRatio(x)))
        << std::hexfloat << x;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(arcTangentOfRatio(x)),
              std::bit_cast<std::uint32_t>(fullSteps::arcTangentOfRatio(x)))
        << std::hexfloat << x;
  }
  EXPECT_FALSE(estimatedSteps::rightAngleLessArcSine(1.0f));
  EXPECT_FALSE(estimatedSteps::rightAngleLessArcSine(std::nextafter(0x1p-12f, 0.0f)));
  EXPECT_TRUE(estimatedSteps::rightAngleLessArcSine(-0.5f));
  EXPECT_FALSE(estimatedSteps::elevationRatio(std::nextafter(1.45f, 2.0f)));
  EXPECT_FALSE(estimatedSteps::arcTangentOfRatio(std::nextafter(0x1p12f, 1e9f)));
  EXPECT_FALSE(estimatedSteps::arcTangentOfRatio(nan));
}

// The difference alone decides only "below", only inside its bounds, and only
// where the latitude's cosine can't turn a far side into a near one.
TEST(LookAngles, TheDifferenceDecidesOnlyWithinItsBounds) {
  EXPECT_TRUE(hiddenByDifference(nearestHiddenDifference));
  EXPECT_TRUE(hiddenByDifference(-farthestHiddenDifference));
  EXPECT_TRUE(hiddenByDifference(180.0f));
  EXPECT_FALSE(hiddenByDifference(std::nextafter(nearestHiddenDifference, 0.0f)));
  EXPECT_FALSE(hiddenByDifference(-std::nextafter(farthestHiddenDifference, 1000.0f)));
  EXPECT_FALSE(hiddenByDifference(std::nanf("")));
  EXPECT_FALSE(hiddenByDifference(std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(latitudeTerms(toLatitudeRadians(32.8f)).differenceDecides());
  // Beyond a right angle of latitude the cosine is negative: the far side of
  // the earth is then overhead, and the difference must not hide it.
  const LatitudeTerms beyondThePole = latitudeTerms(toLatitudeRadians(180.0f));
  EXPECT_FALSE(beyondThePole.differenceDecides());
  const LookAngles full = computeLookAngles(beyondThePole, 181.0f, 0.0f, 1.0f);
  const LookAngles part = computeShownLookAngles(beyondThePole, 181.0f, 0.0f, 1.0f);
  EXPECT_TRUE(full.visible);
  EXPECT_TRUE(part.visible);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(part.elevation), std::bit_cast<std::uint32_t>(full.elevation));
}

// The proof program on a sample of stations and the station table, the same
// every run: every row is the one that correctly rounded steps give.
TEST(LookAngles, SampledChartStepsProofFindsNoDifference) {
  if (tavir::testing::underEmulator) GTEST_SKIP() << tavir::testing::noTrigonometryProofReason;
  int status = -1;  // stays so if the program can't be run
  const std::string output =
      tavir::testing::runShell(std::string(TAVIR_BUILD_DIR) + "/chart_steps_proof --stations 2000 --seed 5 --threads 2",
                               &status);
  EXPECT_EQ(status, 0) << output;
  // Every station charts every row of the table.
  SatelliteTable table;
  table.rewind();
  std::size_t rows = 0;
  while (!isEndMarker(table.next())) ++rows;
  EXPECT_NE(output.find("stations 16673, rows " + std::to_string(16673 * rows) + ", visible "), std::string::npos)
      << output;
  EXPECT_NE(output.find("differing from correctly rounded steps 0;"), std::string::npos) << output;
}

}  // namespace
}  // namespace tavir::chart
