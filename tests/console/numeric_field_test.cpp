#include "console/numeric_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace tavir::console {
namespace {

// The worked examples of the templates run through the template scan (numeric_template_test);
// these are the shapes and boundaries they leave out.
struct FieldCase {
  NumericField field;
  float value;
  const char* text;
};

constexpr NumericField oneDecimal{3, true, 1};        // "###.#"
constexpr NumericField twoDecimals{3, true, 2};       // "###.##"
constexpr NumericField printerElevation{2, true, 1};  // "##.#"

TEST(FormatNumericField, BoundariesNotInTheTemplateExamples) {
  const FieldCase cases[] = {
      // Excess 4 is still written in full; excess 5 goes exponential.
      {twoDecimals, 9999999.0F, "%9999999.00"},
      {twoDecimals, 10000000.0F, "% 10.00E+06"},
      {twoDecimals, -999999.0F, "%-999999.00"},
      {printerElevation, -99999.0F, "%-99999.0"},
      {oneDecimal, -999999.0F, "%-999999.0"},
      {oneDecimal, 1000000.0F, "%1000000.0"},
      // Negative fit boundary with two decimals: -99.995 is held as -99.99500275.
      {twoDecimals, -99.99F, "-99.99"},
      {twoDecimals, -99.995F, "%-100.00"},
      // The excess is judged after rounding; the exponential form then rounds afresh.
      {{2, false, 0}, 999999.375F, "%999999"},
      {{2, false, 0}, 999999.5F, "% 1E+06"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(formatNumericField(c.value, c.field), c.text) << c.value;
  }
}

TEST(FormatNumericField, OtherFieldShapes) {
  const FieldCase cases[] = {
      {{3, false, 0}, 12.5F, " 13"},  // no point: rounds to a whole number
      {{3, false, 0}, -0.4F, " -0"},
      {{3, false, 0}, 0.0F, "  0"},
      {{1, true, 0}, 3.0F, "3."},  // point without decimals
      {{1, true, 0}, 0.4F, "0."},
      {{1, true, 0}, -3.0F, "%-3."},
      {{0, true, 1}, 0.5F, ".5"},  // no left position: no room for a leading zero
      {{0, true, 1}, -0.5F, "%-.5"},
      {{0, true, 1}, 5.0F, "%5.0"},
      {{1, true, 3}, 0.0625F, "0.063"},
      {{1, true, 5}, 0.0001F, "0.00010"},  // leading zeros of the decimals come from the exponent
      {{2, true, 3}, -0.0004F, "-0.000"},
      {{0, true, 2}, 0.001F, ".00"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(formatNumericField(c.value, c.field), c.text)
        << c.value << " under left " << c.field.left << " decimals " << c.field.decimals;
  }
}

TEST(FormatNumericField, WidestFieldAndItsExponentialForm) {
  const NumericField widest{24, false, 0};
  ASSERT_EQ(widest.width(), 24);
  EXPECT_EQ(formatNumericField(16777216.0F, widest), std::string(16, ' ') + "16777216");
  // All 16 digits and then zeros in the mantissa; 29 characters, the longest any field writes.
  const std::string largest = formatNumericField(-std::bit_cast<float>(0x7F7FFFFFU), widest);
  EXPECT_EQ(largest, "%-34028234663852890000000E+16");
  EXPECT_EQ(largest.size(), 29U);

  const NumericField wideWithPoint{10, true, 13};
  ASSERT_EQ(wideWithPoint.width(), 24);
  EXPECT_EQ(formatNumericField(0.1F, wideWithPoint), "         0.1000000014901");
}

TEST(FormatNumericField, NarrowFieldsKeepOneDigitBeforeTheExponentialPoint) {
  EXPECT_EQ(formatNumericField(10000000.0F, {1, true, 1}), "% 1.0E+07");
  EXPECT_EQ(formatNumericField(-25000000.0F, {0, true, 2}), "%-2.50E+07");
}

// The integer route against the decimal-digit route on a sample of floats
// (tools/numeric_field_proof checks every one): the chart's templates and six
// more, values of every size, most of them where the integer route applies.
TEST(FormatNumericField, IntegerRouteAgreesWithTheDigitRouteOnASample) {
  const NumericField fields[] = {{3, true, 1}, {3, true, 2}, {2, true, 1},  {1, false, 0}, {0, true, 2},
                                 {1, true, 3}, {4, true, 4}, {7, false, 0}, {2, true, 7}};
  std::mt19937_64 random(14);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  // Bit patterns from 2^-40 to 2^24 in size, where the integer route works.
  std::uniform_int_distribution<std::uint32_t> routeBits(std::bit_cast<std::uint32_t>(0x1p-40F),
                                                         std::bit_cast<std::uint32_t>(0x1p24F) - 1);
  // Near the chart's values, with few binary places: many halves and ties.
  std::uniform_int_distribution<int> chartish(-4000000, 4000000);
  int taken = 0;
  for (int i = 0; i < 300000; ++i) {
    float value;
    switch (i % 3) {
      case 0: value = std::bit_cast<float>(anyBits(random)); break;
      case 1: value = std::bit_cast<float>(routeBits(random) | (i % 2 ? 0x80000000U : 0U)); break;
      default: value = static_cast<float>(chartish(random)) / 1024.0F; break;
    }
    if (!std::isfinite(value)) continue;
    for (const NumericField& field : fields) {
      const std::string byDigits = formatNumericFieldByDecimalDigits(value, field);
      if (const auto byIntegers = formatNumericFieldByIntegers(value, field)) {
        ++taken;
        ASSERT_EQ(*byIntegers, byDigits) << std::hexfloat << value << " left " << field.left << " decimals "
                                         << field.decimals;
      }
      ASSERT_EQ(formatNumericField(value, field), byDigits);
    }
  }
  EXPECT_GT(taken, 1500000);
}

// Rounding on the stored value: 0.15 is held as 0.1500000060, 99.95 as
// 99.94999695; exact halves of the last place written go away from zero.
TEST(FormatNumericField, IntegerRouteRoundsLikeTheTemplate) {
  const FieldCase cases[] = {
      {oneDecimal, 0.25F, "  0.3"},  {oneDecimal, -0.25F, " -0.3"}, {oneDecimal, 0.15F, "  0.2"},
      {oneDecimal, 0.05F, "  0.1"},  {oneDecimal, 99.95F, " 99.9"}, {twoDecimals, 0.125F, "  0.13"},
      {oneDecimal, -0.04F, " -0.0"}, {oneDecimal, 0.0F, "  0.0"},   {oneDecimal, -0.0F, "  0.0"},
  };
  for (const FieldCase& c : cases) {
    const auto byIntegers = formatNumericFieldByIntegers(c.value, c.field);
    ASSERT_TRUE(byIntegers.has_value()) << c.value;
    EXPECT_EQ(*byIntegers, c.text) << c.value;
    EXPECT_EQ(formatNumericFieldByDecimalDigits(c.value, c.field), c.text) << c.value;
  }
}

}  // namespace
}  // namespace tavir::console
