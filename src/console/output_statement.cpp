#include "console/output_statement.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/termination.h"

namespace tavir::console {
namespace {

OutputChannel& channelOf(Console& console) { return *console.statement.channel; }

void finishItem(Console& console, ItemEnding ending) {
  if (ending == ItemEnding::endLine) {
    channelOf(console).newLine();
    endStatement(console);
  }
}

// Writes a template's literal text, if there is any.
void writeLiteral(Console& console, std::string_view literal) {
  if (!literal.empty()) channelOf(console).writeRun(literal);
}

// Writes the template's literal text up to its next field.
TemplateScan advanceTemplate(Console& console, NumericTemplate& active) {
  std::string literal;
  const TemplateScan scan = scanToField(active, literal);
  writeLiteral(console, literal);
  return scan;
}

}  // namespace

void printText(Console& console, std::string_view text, ItemEnding ending, std::source_location site) {
  console.statement.site = site;
  OutputChannel& channel = channelOf(console);
  if (auto& active = console.statement.activeTemplate) {
    // A text cannot go into a numeric field.
    const TemplateScan scan = advanceTemplate(console, *active);
    reportFatalError(console,
                     scan == TemplateScan::fieldPending ? ErrorNumber::typeMismatch : ErrorNumber::illegalFunctionCall,
                     site);
  }
  const auto length = static_cast<int>(text.size());
  const int column = channel.currentColumn();
  if (length > channel.lineWidth() - column + 1 && column > 1) channel.newLine();
  if (!text.empty()) channel.writeRun(text);
  finishItem(console, ending);
}

void printNumber(Console& console, float value, ItemEnding ending, std::source_location site) {
  console.statement.site = site;
  OutputChannel& channel = channelOf(console);
  auto& active = console.statement.activeTemplate;
  if (!active) {
    // Without a template a number is written as its shortest exact-enough
    // form, sign or blank first and a blank after.
    char text[32];
    const int length = std::snprintf(text, sizeof text, value < 0 ? "%.7G " : " %.7G ", static_cast<double>(value));
    channel.writeRun(std::string_view(text, static_cast<std::size_t>(length)));
    finishItem(console, ending);
    return;
  }
  if (advanceTemplate(console, *active) != TemplateScan::fieldPending) {
    reportFatalError(console, ErrorNumber::illegalFunctionCall, site);
  }
  channel.writeRun(formatNumericField(value, *active->pending));
  std::string literal;
  const TemplateScan next = scanAfterField(*active, literal);
  writeLiteral(console, literal);
  if (next == TemplateScan::fieldTooWide) reportFatalError(console, ErrorNumber::illegalFunctionCall, site);
  finishItem(console, ending);
}

void tabToColumn(Console& console, std::int16_t n, std::source_location site) {
  console.statement.site = site;
  OutputChannel& channel = channelOf(console);
  const int width = channel.lineWidth();
  int target = n < 0 ? 0 : n;
  if (target > width) target %= width;
  if (target < 1) target = 1;
  int column = channel.currentColumn();
  if (column > target) {
    channel.newLine();
    column = 1;
  }
  // Blanks from a constant, a stretch at a time: no string is built for them.
  static constexpr std::string_view blanks = "                                                                ";
  for (auto count = static_cast<std::size_t>(target - column); count > 0;) {
    const std::size_t stretch = std::min(count, blanks.size());
    channel.writeRun(blanks.substr(0, stretch));
    count -= stretch;
  }
}

void setTemplate(Console& console, std::string_view templateText, std::source_location site) {
  console.statement.site = site;
  // Made in place: moving a template in would copy its text once more.
  console.statement.activeTemplate.emplace(templateText);
}

void selectPrinter(Console& console, std::source_location site) {
  console.statement.site = site;
  console.printer.ensureOpen();
  console.statement.channel = &console.printer;
}

void endStatement(Console& console) {
  console.statement.channel = &console.screen;
  console.statement.activeTemplate.reset();
}

}  // namespace tavir::console
