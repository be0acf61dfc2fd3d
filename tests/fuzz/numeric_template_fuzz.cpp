// Number templates: any template text and any finite floats, through the
// template scan and field formatting, and through output statements.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "console/numeric_field.h"
#include "console/numeric_template.h"
#include "console/output_statement.h"
#include "fuzz_check.h"
#include "support/console_fixture.h"

using namespace tavir::console;

namespace {

// The longest field a template may hold; wider ones are errors.
constexpr int widestField = 24;

// Any 32-bit pattern becomes a float, which also reaches negative zero, subnormals and the largest
// magnitudes. Infinities and NaN are replaced by 0.
float finiteValue(FuzzedDataProvider& input) {
  const float value = std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
  return std::isfinite(value) ? value : 0.0f;
}

void checkFieldText(const std::string& text, const NumericField& field) {
  FUZZ_REQUIRE(field.width() >= 1 && field.width() <= widestField);
  // A leading "%" marks a value too big for its field, and only then may the text be longer than
  // the field. For width 3, " 12" passes with exactly 3 characters and "%1234" with 5.
  if (text.empty() || text[0] != '%') {
    FUZZ_REQUIRE(static_cast<int>(text.size()) == field.width());
  } else {
    FUZZ_REQUIRE(static_cast<int>(text.size()) > field.width());
  }
  // The set has no lower-case letters, so "nan" or "inf" in a field would fail here.
  for (const char c : text) FUZZ_REQUIRE(std::string_view(" 0123456789.-+%E").find(c) != std::string_view::npos);
}

// The scan alone: literal text and fields in turn, each value shown in its field.
void scanTemplate(const std::string& text, FuzzedDataProvider& input) {
  NumericTemplate active(text);
  // Two limits end the loop: eight values, and the input, of which finiteValue uses up to four
  // bytes a round.
  for (int value = 0; value < 8 && input.remaining_bytes() > 0; ++value) {
    std::string literal;
    const TemplateScan scan = scanToField(active, literal);
    // The position may equal the size, meaning the whole template is read, but may not pass it.
    FUZZ_REQUIRE(active.position <= text.size());
    FUZZ_REQUIRE(literal.size() <= text.size());
    if (scan != TemplateScan::fieldPending) return;
    FUZZ_REQUIRE(active.pending.has_value());
    checkFieldText(formatNumericField(finiteValue(input), *active.pending), *active.pending);
    literal.clear();
    const TemplateScan after = scanAfterField(active, literal);
    FUZZ_REQUIRE(active.position <= text.size());
    if (after == TemplateScan::fieldTooWide) return;
  }
}

// The same through output statements: an error ends the run as 5 or 13.
void printThroughStatements(const std::string& text, FuzzedDataProvider& input) {
  tavir::testing::RunHarness::Options options;
  options.inputIsConsole = false;
  options.outputIsConsole = input.ConsumeBool();
  tavir::testing::ConsoleFixture fixture(options);
  Console& console = fixture.console();
  try {
    // Stands inside the try because the template itself may already end the run.
    setTemplate(console.statement, text);
    for (int item = 0; item < 16 && input.remaining_bytes() > 0; ++item) {
      // Cases 1 and 3 end the statement and set the template again. Case 4 ends it without doing
      // so, so later items print in whatever state endStatement left.
      switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: printNumber(console.statement, finiteValue(input), ItemEnding::stayOnLine); break;
        case 1:
          printNumber(console.statement, finiteValue(input), ItemEnding::endLine);
          setTemplate(console.statement, text);
          break;
        case 2: printText(console.statement, "x", ItemEnding::stayOnLine); break;
        case 3:
          endStatement(console.statement);
          setTemplate(console.statement, text);
          break;
        case 4:
          printNumber(console.statement, finiteValue(input), ItemEnding::stayOnLine);
          endStatement(console.statement);
          break;
      }
    }
  } catch (const tavir::console::RunEnded& end) {
    // The console is declared outside the try, so the error number can still be read after the
    // exception.
    const std::uint16_t reported = console.termination.reported;
    FUZZ_REQUIRE(reported == static_cast<std::uint16_t>(ErrorNumber::illegalFunctionCall) ||
                 reported == static_cast<std::uint16_t>(ErrorNumber::typeMismatch));
    FUZZ_REQUIRE(end.outcome.exitStatus == 255);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(80);
  // Halves what the template text left over. With 100 bytes and 20 used by the text, scanInput
  // gets bytes 20 to 59 and the statements get 60 to 99. The pointer is right only while nothing
  // but the string has been drawn, as the provider takes integers from the end of the data.
  const std::size_t split = input.remaining_bytes() / 2;
  FuzzedDataProvider scanInput(data + size - input.remaining_bytes(), split);
  scanTemplate(text, scanInput);
  // The result is dropped on purpose: the call only moves input past the half that scanInput has
  // read.
  input.ConsumeBytes<std::uint8_t>(split);
  printThroughStatements(text, input);
  return 0;
}
