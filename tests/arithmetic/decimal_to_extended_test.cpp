#include "arithmetic/decimal_to_extended.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "support/emulated_target.h"
#include "support/program_runner.h"

namespace tavir::arithmetic {

void PrintTo(const ExtendedWords& words, std::ostream* out) {
  char text[24];
  std::snprintf(text, sizeof text, "%04X:%016llX", words.signAndExponent,
                static_cast<unsigned long long>(words.significand));
  *out << text;
}

namespace {

std::optional<ExtendedWords> wordsOfResult(const std::optional<ExtendedFloat>& value) {
  if (!value) return std::nullopt;
  return wordsOf(*value);
}

constexpr std::optional<ExtendedWords> overflow = std::nullopt;

// Each case through the digit string and, where it has at most 19 digits,
// through the whole number the replies pass.
TEST(DecimalToExtended, HardCases) {
  struct Case {
    std::string_view digits;
    long exponent;
    std::optional<ExtendedWords> expected;
  };
  const Case cases[] = {
      {"1", 0, ExtendedWords{0x3FFF, 0x8000000000000000}},
      {"3383", -1, ExtendedWords{0x4007, 0xA926666666666666}},
      {"000123", -2, ExtendedWords{0x3FFF, 0x9D70A3D70A3D70A4}},
      {"0", 350, ExtendedWords{0, 0}},
      {"0000", -100000, ExtendedWords{0, 0}},
      // 2^64 + 1 and 2^64 + 3: ties, to the even neighbour below and above;
      // 2^64 + 2 exact; a unit in the 40th digit beside the first tie.
      {"18446744073709551617", 0, ExtendedWords{0x403F, 0x8000000000000000}},
      {"18446744073709551619", 0, ExtendedWords{0x403F, 0x8000000000000002}},
      {"18446744073709551618", 0, ExtendedWords{0x403F, 0x8000000000000001}},
      {"1844674407370955161700000000000000000001", -20, ExtendedWords{0x403F, 0x8000000000000001}},
      {"1844674407370955161699999999999999999999", -20, ExtendedWords{0x403F, 0x8000000000000000}},
      // Ties below 2^36 that take all 40 digits: (2s + 1) * 5^29 / 10^29,
      // s odd and even, and a unit beside each.
      {"3435973836800004599057137966156005859375", -29, ExtendedWords{0x4022, 0x800000000000303A}},
      {"3435973836800004599057137966156005859374", -29, ExtendedWords{0x4022, 0x8000000000003039}},
      {"3435973836800004599429666996002197265625", -29, ExtendedWords{0x4022, 0x800000000000303A}},
      {"3435973836800004599429666996002197265626", -29, ExtendedWords{0x4022, 0x800000000000303B}},
      // Ties a reply can type: 3E27 = (2s + 1) * 2^27 with s odd, rounding
      // up; 13E26 with s even, rounding down; a unit in the 40th digit beside.
      {"3", 27, ExtendedWords{0x405A, 0x9B18AB5DF7180B6C}},
      {"2999999999999999999999999999999999999999", -12, ExtendedWords{0x405A, 0x9B18AB5DF7180B6B}},
      {"13", 26, ExtendedWords{0x4059, 0x866AB6A6C514D6B2}},
      {"1300000000000000000000000000000000000001", -12, ExtendedWords{0x4059, 0x866AB6A6C514D6B3}},
      // The largest value, 1.18973149535723176502...E4932, and the overflow
      // from half a unit above it on.
      {"1189731495357231765", 4914, ExtendedWords{0x7FFE, 0xFFFFFFFFFFFFFFFF}},
      {"1189731495357231765053511589829488667966", 4893, ExtendedWords{0x7FFE, 0xFFFFFFFFFFFFFFFF}},
      {"1189731495357231765053511589829488667967", 4893, overflow},
      {"1189731495357231766", 4914, overflow},
      {"9999999999999999999999999999999999999999", 4892, ExtendedWords{0x7FFE, 0xD72CB2A95C7EF6CD}},
      {"1", 4933, overflow},
      {"9999999999999999999", 100255, overflow},
      // Across the lowest normal binade: 2^-16382 written to 40 digits either
      // way, and the tie between it and the largest denormal.
      {"3362103143112093506262677817321752602598", -4971, ExtendedWords{0x0001, 0x8000000000000000}},
      {"3362103143112093506262677817321752602599", -4971, ExtendedWords{0x0001, 0x8000000000000000}},
      {"3362103143112093506080417840727628872471", -4971, ExtendedWords{0x0000, 0x7FFFFFFFFFFFFFFF}},
      {"3362103143112093506080417840727628872472", -4971, ExtendedWords{0x0001, 0x8000000000000000}},
      // The smallest denormal, 3.645...E-4951; beside the tie between it and
      // zero, and beside the one between one and two units.
      {"2", -4951, ExtendedWords{0, 1}},
      {"1", -4951, ExtendedWords{0, 0}},
      {"1822599765941237301264202966809709908199", -4990, ExtendedWords{0, 0}},
      {"1822599765941237301264202966809709908200", -4990, ExtendedWords{0, 1}},
      {"5467799297823711903792608900429129724598", -4990, ExtendedWords{0, 1}},
      {"5467799297823711903792608900429129724599", -4990, ExtendedWords{0, 2}},
      {"9999999999999999999", -4970, ExtendedWords{0, 0}},
      // The largest power of ten worked out, 10^-4990: 2.74 units.
      {"9999999999999999999999999999999999999999", -4990, ExtendedWords{0, 3}},
      {"1", -100000, ExtendedWords{0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + "E" + std::to_string(c.exponent));
    EXPECT_EQ(wordsOfResult(decimalDigitsToExtended(c.digits, c.exponent)), c.expected);
    if (c.digits.size() <= 19) {
      EXPECT_EQ(wordsOfResult(decimalToExtended(std::stoull(std::string(c.digits)), c.exponent)), c.expected);
    }
  }
}

// A whole number below 2^64, exactly.
ExtendedFloat exactly(std::uint64_t whole) {
  const int shift = std::countl_zero(whole);
  return extendedFromWords({static_cast<std::uint16_t>(16383 + 63 - shift), whole << shift});
}

// Up to 10^27 the powers of ten are exact in the extended type, so one
// multiply or divide of the type is the correctly rounded result.
TEST(DecimalToExtended, MatchesOneExactOperationWhereThePowerIsExact) {
  std::array<ExtendedFloat, 28> powers{};
  powers[0] = 1;
  for (std::size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 10;

  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::uint64_t> digits(1, 9999999999999999999U);
  std::uniform_int_distribution<int> length(1, 19);
  for (int trial = 0; trial < 2000; ++trial) {
    std::uint64_t significand = digits(random);
    // Short digit strings too, where the product is often exact.
    for (int keep = length(random); keep < 19 && significand >= 10; ++keep) significand /= 10;
    for (int exponent = -27; exponent <= 27; ++exponent) {
      const ExtendedFloat expected =
          exponent >= 0 ? exactly(significand) * powers[exponent] : exactly(significand) / powers[-exponent];
      ASSERT_EQ(wordsOfResult(decimalToExtended(significand, exponent)), wordsOf(expected))
          << significand << "E" << exponent;
    }
  }
}

// The proof program on a sample, the same every run and with any number of
// threads: no difference from MPFR or strtold.
TEST(DecimalToExtended, SampledProofFindsNoDifference) {
  if (tavir::testing::underEmulator) GTEST_SKIP() << tavir::testing::noDecimalProofReason;
  int status = -1;  // stays so if the program can't be run
  const std::string output = tavir::testing::runShell(
      std::string(TAVIR_BUILD_DIR) + "/decimal_conversion_proof --count 100000 --seed 21 --threads 2", &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("replies 312508 (ties 25000, overflows 7706, denormals 15716), to double 354802, "
                        "differences 0;"),
            std::string::npos)
      << output;
}

}  // namespace
}  // namespace tavir::arithmetic
