#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include <optional>

#include "console/numeric_template.h"
#include "console/output_channel.h"
#include "console/printer_channel.h"
#include "console/program_text.h"
#include "console/run_ending.h"
#include "console/screen_console.h"

namespace tavir::console {

// The output statement in progress: its channel (the screen unless the
// statement began with selectPrinter) and its numeric template. It takes
// the two channels it may go to, and ends the run through the console's
// record when an item cannot be written.
struct OutputStatement {
  OutputStatement(ScreenConsole& screenChannel, PrinterChannel& printerChannel, const RunEnding& runEnding)
      : screen(screenChannel), printer(printerChannel), ending(runEnding), channel(&screenChannel) {}
  OutputStatement(const OutputStatement&) = delete;
  OutputStatement& operator=(const OutputStatement&) = delete;

  ScreenConsole& screen;
  PrinterChannel& printer;
  const RunEnding& ending;
  OutputChannel* channel;
  std::optional<NumericTemplate> activeTemplate;
  // Where the program called the service now running; a failure names it.
  std::source_location site;
};

// Output statements: items on one channel, each staying on the line or
// ending it; an ended line ends the statement. Every operation takes the
// caller's place in the program, which a failure report names.

// A text item: moved to a fresh line first when it does not fit in the rest
// of the line (and the line is not empty).
void printText(OutputStatement& statement, std::string_view text, ItemEnding ending,
               std::source_location site = std::source_location::current());
// The same item for text of the program's own, which the channel takes as it
// is, unscanned.
void printProgramText(OutputStatement& statement, ProgramText text, ItemEnding ending,
                      std::source_location site = std::source_location::current());
// A number item, through the statement's numeric template; never moved.
void printNumber(OutputStatement& statement, float value, ItemEnding ending,
                 std::source_location site = std::source_location::current());
// Moves to column n of the current channel, starting a new line when the
// column is already past it.
void tabToColumn(OutputStatement& statement, std::int16_t n,
                 std::source_location site = std::source_location::current());
// The rest of the statement's numbers go through this template.
void setTemplate(OutputStatement& statement, std::string_view templateText,
                 std::source_location site = std::source_location::current());
// The rest of the statement goes to the printer, opened on first use.
void selectPrinter(OutputStatement& statement, std::source_location site = std::source_location::current());
// Closes a statement whose last item stayed on the line. Writes nothing.
void endStatement(OutputStatement& statement);

}  // namespace tavir::console
