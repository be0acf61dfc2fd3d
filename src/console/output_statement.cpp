#include "console/output_statement.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tavir::console {
namespace {

OutputChannel& channelOf(OutputStatement& statement) { return *statement.channel; }

void finishItem(OutputStatement& statement, ItemEnding ending) {
  if (ending == ItemEnding::endLine) {
    channelOf(statement).newLine();
    endStatement(statement);
  }
}

// Writes a template's literal text, if there is any.
void writeLiteral(OutputStatement& statement, std::string_view literal) {
  if (!literal.empty()) channelOf(statement).writeRun(literal);
}

// Writes the template's literal text up to its next field.
TemplateScan advanceTemplate(OutputStatement& statement, NumericTemplate& active) {
  std::string literal;
  const TemplateScan scan = scanToField(active, literal);
  writeLiteral(statement, literal);
  return scan;
}

}  // namespace

namespace {

// `plain`: the text is known to hold no screen control.
void printTextItem(OutputStatement& statement, std::string_view text, bool plain, ItemEnding ending,
                   std::source_location site) {
  statement.site = site;
  OutputChannel& channel = channelOf(statement);
  if (auto& active = statement.activeTemplate) {
    // A text cannot go into a numeric field.
    const TemplateScan scan = advanceTemplate(statement, *active);
    statement.ending.fail(scan == TemplateScan::fieldPending ? ErrorNumber::typeMismatch
                                                             : ErrorNumber::illegalFunctionCall);
  }
  const auto length = static_cast<int>(text.size());
  const int column = channel.currentColumn();
  if (length > channel.lineWidth() - column + 1 && column > 1) channel.newLine();
  if (!text.empty()) {
    if (plain) {
      channel.writePlainRun(text);
    } else {
      channel.writeRun(text);
    }
  }
  finishItem(statement, ending);
}

}  // namespace

void printText(OutputStatement& statement, std::string_view text, ItemEnding ending, std::source_location site) {
  printTextItem(statement, text, false, ending, site);
}

void printProgramText(OutputStatement& statement, ProgramText text, ItemEnding ending, std::source_location site) {
  printTextItem(statement, text.view(), true, ending, site);
}

void printNumber(OutputStatement& statement, float value, ItemEnding ending, std::source_location site) {
  statement.site = site;
  OutputChannel& channel = channelOf(statement);
  auto& active = statement.activeTemplate;
  if (!active) {
    // Without a template a number is written as its shortest exact-enough
    // form, sign or blank first and a blank after.
    char text[32];
    const int length = std::snprintf(text, sizeof text, value < 0 ? "%.7G " : " %.7G ", static_cast<double>(value));
    channel.writePlainRun(std::string_view(text, static_cast<std::size_t>(length)));
    finishItem(statement, ending);
    return;
  }
  if (advanceTemplate(statement, *active) != TemplateScan::fieldPending) {
    statement.ending.fail(ErrorNumber::illegalFunctionCall);
  }
  channel.writePlainRun(formatNumericField(value, *active->pending));
  std::string literal;
  const TemplateScan next = scanAfterField(*active, literal);
  writeLiteral(statement, literal);
  if (next == TemplateScan::fieldTooWide) statement.ending.fail(ErrorNumber::illegalFunctionCall);
  finishItem(statement, ending);
}

void tabToColumn(OutputStatement& statement, std::int16_t n, std::source_location site) {
  statement.site = site;
  OutputChannel& channel = channelOf(statement);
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
    channel.writePlainRun(blanks.substr(0, stretch));
    count -= stretch;
  }
}

void setTemplate(OutputStatement& statement, std::string_view templateText, std::source_location site) {
  statement.site = site;
  // Made in place: moving a template in would copy its text once more.
  statement.activeTemplate.emplace(templateText);
}

void selectPrinter(OutputStatement& statement, std::source_location site) {
  statement.site = site;
  statement.printer.ensureOpen();
  statement.channel = &statement.printer;
}

void endStatement(OutputStatement& statement) {
  statement.channel = &statement.screen;
  statement.activeTemplate.reset();
}

}  // namespace tavir::console
