/*
 * Writes numbers through templates such as "###.#", in which literal text surrounds numeric
 * fields, and compares the text produced and the state of the scan. For each value scanToField
 * appends literal text up to a field, formatNumericField writes the value under t.pending, and
 * scanAfterField drops that field and appends the literal text up to the next one or the end. The
 * position and the pending field stay in the NumericTemplate between values, so the result depends
 * on the calls made before. The scans append to the string they are given and do not clear it.
 */
#include "console/numeric_template.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace tavir::console {
namespace {

// Writes one value the way the console does: the literal text up to the field, the field, the
// literal text after it. False where the run would stop; `out` then holds what was written.
bool writeValue(NumericTemplate& t, float value, std::string& out) {
  // pending holds a field only after fieldPending, so this return also protects the dereference on
  // the next line.
  if (scanToField(t, out) != TemplateScan::fieldPending) return false;
  out += formatNumericField(value, *t.pending);
  // noField is no failure at this point: it means that the template ended after the field just
  // used. On fieldTooWide the value is already in out.
  return scanAfterField(t, out) != TemplateScan::fieldTooWide;
}

struct Example {
  const char* templateText;
  float value;
  const char* text;
};

TEST(NumericTemplate, WorkedExamples) {
  // Rounding works on the stored float, with exact halves going away from zero: 0.25F gives 0.3,
  // while 0.35F is held slightly below 0.35 and also gives 0.3. A result too long for its field
  // gets a "%", and one more than 4 characters too long turns exponential. For 99950000.0F under
  // "###.#" the mantissa 99.95 rounds up to 100.0, which is then written as "% 10.0E+07".
  const Example examples[] = {
      {"###.#", 12.34F, " 12.3"},
      {"###.#", 0.5F, "  0.5"},
      {"###.#", -0.5F, " -0.5"},
      {"###.#", 0.0F, "  0.0"},
      {"###.#", -0.0F, "  0.0"},
      {"###.#", 0.04F, "  0.0"},
      {"###.#", -0.04F, " -0.0"},
      {"###.#", 0.05F, "  0.1"},
      {"###.#", 0.25F, "  0.3"},
      {"###.#", -0.25F, " -0.3"},
      {"###.#", 0.35F, "  0.3"},
      {"###.#", 0.15F, "  0.2"},
      {"###.#", 11.45F, " 11.4"},
      {"###.#", 338.3F, "338.3"},
      {"###.#", 123.45F, "123.4"},
      {"###.#", 99.99F, "100.0"},
      {"###.#", 999.94F, "999.9"},
      {"###.#", 999.95F, "%1000.0"},
      {"###.#", 999.96F, "%1000.0"},
      {"###.#", 1234.56F, "%1234.6"},
      {"###.#", -12.3F, "-12.3"},
      {"###.#", -99.95F, "-99.9"},
      {"###.#", -99.96F, "%-100.0"},
      {"###.#", -123.4F, "%-123.4"},
      {"###.#", 9999999.0F, "%9999999.0"},
      {"###.#", -999999.0F, "%-999999.0"},
      {"###.#", 10000000.0F, "% 10.0E+06"},
      {"###.#", -1000000.0F, "%-10.0E+05"},
      {"###.#", 12345678.0F, "% 12.3E+06"},
      {"###.#", 99950000.0F, "% 10.0E+07"},
      {"###.#", std::bit_cast<float>(0x7F7FFFFFU), "% 34.0E+37"},
      {"###.#", 1E-30F, "  0.0"},
      {"###.#", -1E-30F, " -0.0"},
      {"##.#", 45.0F, "45.0"},
      {"##.#", 89.95F, "89.9"},
      {"##.#", 89.99F, "90.0"},
      {"##.#", 9.96F, "10.0"},
      {"##.#", 99.95F, "99.9"},
      {"##.#", 99.96F, "%100.0"},
      {"##.#", 100.0F, "%100.0"},
      {"##.#", -0.5F, "-0.5"},
      {"##.#", -0.04F, "-0.0"},
      {"##.#", -9.94F, "-9.9"},
      {"##.#", -9.96F, "%-10.0"},
      {"##.#", -123.4F, "%-123.4"},
      {"##.#", 999999.0F, "%999999.0"},
      {"##.#", 1000000.0F, "% 1.0E+06"},
      {"##.#", 1000000.25F, "% 1.0E+06"},
      {"##.#", -100000.0F, "%-1.0E+05"},
      {"##.#", -99999.96F, "%-1.0E+05"},
      {"###.##", 32.0F, " 32.00"},
      {"###.##", -32.0F, "-32.00"},
      {"###.##", 0.1F, "  0.10"},
      {"###.##", -0.1F, " -0.10"},
      {"###.##", 0.005F, "  0.00"},
      {"###.##", -0.0051F, " -0.01"},
      {"###.##", 32.005F, " 32.01"},
      {"###.##", 12.345F, " 12.35"},
      {"###.##", 12.355F, " 12.35"},
      {"###.##", 999.995F, "999.99"},
      {"###.##", 999.996F, "%1000.00"},
      {"###.##", -117.25F, "%-117.25"},
      {"###.##", 12345.0F, "%12345.00"},
      {"###.##", -1000000.0F, "%-10.00E+05"},
      {"###.##", 12345678.0F, "% 12.35E+06"},
  };
  for (const Example& e : examples) {
    NumericTemplate t(e.templateText);
    std::string out;
    EXPECT_TRUE(writeValue(t, e.value, out)) << e.templateText << " " << e.value;
    EXPECT_EQ(out, e.text) << e.templateText << " " << e.value;
    // These templates have one field each, so nothing may be left pending once it has been used.
    EXPECT_FALSE(t.pending) << e.templateText;
  }
}

// values[i] belongs to writes[i]; both lists of a row must have the same length.
struct Sequence {
  const char* templateText;
  std::vector<float> values;
  std::vector<std::string> writes;  // what each value writes
};

TEST(NumericTemplate, LiteralTextAndSeveralValues) {
  // In "##.# and ##.#!" the first value writes " 1.0 and " and leaves the second field pending.
  // The second value therefore starts directly with its number and ends the pass with "!", and the
  // third begins the template again.
  const Sequence sequences[] = {
      // After the last field the next value starts again at the beginning.
      {"###.#", {1.0F, 2.0F}, {"  1.0", "  2.0"}},
      {"Az ###.# deg", {5.0F, 6.0F}, {"Az   5.0 deg", "Az   6.0 deg"}},
      // The literal text after a used field up to the next field is written at once.
      {"##.# and ##.#!", {1.0F, 2.0F, 3.0F}, {" 1.0 and ", " 2.0!", " 3.0 and "}},
      // A "." without a "#" after it is literal; ".#" starts a field; "#." takes the point.
      {"a.b #.", {7.0F}, {"a.b 7."}},
      {"x.#y", {0.25F}, {"x.3y"}},
      {"#.#.#", {1.0F, 0.5F}, {"1.0", ".5"}},
      // Any other character is literal, even ones that could mean something elsewhere.
      {"+##,##$", {12.0F, 3.0F}, {"+12,", " 3$"}},
  };
  for (const Sequence& s : sequences) {
    // One template serves all values of the row, because what is tested is the state carried from
    // one value to the next; out is new for each value.
    NumericTemplate t(s.templateText);
    // Stops the test on unequal lengths, since the loop would otherwise index past the end of
    // writes.
    ASSERT_EQ(s.values.size(), s.writes.size());
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      std::string out;
      EXPECT_TRUE(writeValue(t, s.values[i], out)) << s.templateText << " value " << i;
      EXPECT_EQ(out, s.writes[i]) << s.templateText << " value " << i;
    }
  }
}

TEST(NumericTemplate, ScanStatesAcrossOneValue) {
  // The "<" is at index 0, the first field at 1 and 2, the ">" at 3 and the second field at 4 and
  // 5. After a field is found, position is the index just behind it: 3, then 6.
  NumericTemplate t("<##>##");
  EXPECT_EQ(t.position, 0U);
  EXPECT_FALSE(t.pending);

  std::string literal;
  ASSERT_EQ(scanToField(t, literal), TemplateScan::fieldPending);
  EXPECT_EQ(literal, "<");
  ASSERT_TRUE(t.pending);
  EXPECT_EQ(t.pending->left, 2);
  EXPECT_FALSE(t.pending->hasPoint);
  EXPECT_EQ(t.position, 3U);

  // A pending field is not scanned past again.
  literal.clear();
  EXPECT_EQ(scanToField(t, literal), TemplateScan::fieldPending);
  EXPECT_EQ(literal, "");
  EXPECT_EQ(t.position, 3U);

  // The scan gives up the used field even though no number was formatted for it, and goes on to
  // the second.
  ASSERT_EQ(scanAfterField(t, literal), TemplateScan::fieldPending);
  EXPECT_EQ(literal, ">");
  ASSERT_TRUE(t.pending);
  EXPECT_EQ(t.position, 6U);

  literal.clear();
  EXPECT_EQ(scanAfterField(t, literal), TemplateScan::noField);
  EXPECT_EQ(literal, "");
  EXPECT_FALSE(t.pending);
  // The position stays at the end of the text; going back to the beginning is left to the next
  // scanToField.
  EXPECT_EQ(t.position, 6U);

  // The next value restarts the pass from the beginning of the text.
  ASSERT_EQ(scanToField(t, literal), TemplateScan::fieldPending);
  EXPECT_EQ(literal, "<");
  EXPECT_EQ(t.position, 3U);
}

struct Failure {
  const char* templateText;
  TemplateScan scan;
  const char* literal;  // written before the stop
};

TEST(NumericTemplate, TemplatesThatStopTheRun) {
  // The strings have names because failures keeps only their c_str() pointers, which must stay
  // valid until the loop is done.
  const std::string hashes24(24, '#');
  const std::string hashes25(25, '#');
  const std::string tooWideWithPoint = std::string(10, '#') + "." + std::string(14, '#');
  const std::string tooWideFromPoint = "." + std::string(24, '#');
  const std::string afterLiteral = "ab" + hashes25;
  const Failure failures[] = {
      {"", TemplateScan::noField, ""},
      {"abc.", TemplateScan::noField, "abc."},
      {afterLiteral.c_str(), TemplateScan::fieldTooWide, "ab"},
      {tooWideWithPoint.c_str(), TemplateScan::fieldTooWide, ""},
      {tooWideFromPoint.c_str(), TemplateScan::fieldTooWide, ""},
  };
  // The point counts as a position: 10 + 1 + 14 and 1 + 24 both make 25, one more than allowed.
  for (const Failure& f : failures) {
    NumericTemplate t(f.templateText);
    std::string literal;
    EXPECT_EQ(scanToField(t, literal), f.scan) << '"' << f.templateText << '"';
    // Literal text before a field that is too wide has already been appended when the scan stops,
    // as the "ab" shows.
    EXPECT_EQ(literal, f.literal) << '"' << f.templateText << '"';
    EXPECT_FALSE(t.pending) << '"' << f.templateText << '"';
  }

  // 24 positions are allowed, with or without the point.
  for (const std::string& widest :
       {hashes24, std::string(10, '#') + "." + std::string(13, '#'), "." + std::string(23, '#')}) {
    NumericTemplate t(widest);
    std::string literal;
    ASSERT_EQ(scanToField(t, literal), TemplateScan::fieldPending) << widest;
    EXPECT_EQ(t.pending->width(), 24) << widest;
  }
}

TEST(NumericTemplate, TooWideSecondFieldStopsAfterTheFirstValue) {
  NumericTemplate t("#x" + std::string(25, '#'));
  std::string out;
  ASSERT_EQ(scanToField(t, out), TemplateScan::fieldPending);
  out += formatNumericField(4.0F, *t.pending);
  // The width of a field is judged only when the scan reaches it, so the first value and the "x"
  // are written before the template proves unusable.
  EXPECT_EQ(scanAfterField(t, out), TemplateScan::fieldTooWide);
  EXPECT_EQ(out, "4x");
}

}  // namespace
}  // namespace tavir::console
