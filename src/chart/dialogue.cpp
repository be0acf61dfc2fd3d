/*
 * Runs the session from introduction to exit, keeping one RunState for the whole of it. Each round
 * of the loop fills in the location, reads the output choice, draws the chart and then asks
 * whether to go on. The session ends on a reply of "n" to the first question, on the space bar
 * after a chart, or when input runs out at either key question.
 */
#include "chart/dialogue.h"

#include <array>
#include <string_view>

#include "chart/chart_run.h"
#include "chart/location_entry.h"
#include "chart/run_state.h"
#include "console/console.h"
#include "console/key_polling.h"
#include "console/prompted_entry.h"
#include "console/screen_services.h"

namespace tavir::chart {
namespace {

using console::ItemEnding;

// The size is fixed at 13: a line removed without lowering it would leave an empty entry, shown as
// an extra blank line.
constexpr std::array<std::string_view, 13> introduction = {
    "  This program calculates the aiming angles from any point in",
    "  the northern hemisphere, for selected geostationary satellites.",
    "  The satellites included in the data statements are those which",
    "  would normally be viewable, and of interest to private",
    "  TVRO earth station owners.",
    "",
    "  The magnetic deviation is critical for accurate aiming.  If you",
    "  do not already know your magnetic deviation, contact the nearest",
    "  Federal Aviation Agency Flight Service Station, and they should",
    "  be able to give it to you quickly.",
    "",
    "  You must also know your location's latitude & longitude.",
    "",
};

}  // namespace

void runDialogue(console::Console& console) {
  RunState state;
  console::clearScreen(console);
  for (std::string_view line : introduction) console::printText(console.statement, line, ItemEnding::endLine);
  state.continueReply = console::promptForText(console, "Continue (Y/n)");
  // Just the exact reply "n" ends the program; other text, an empty reply included, goes on.
  if (state.continueReply == "n") return;

  console::clearScreen(console);
  console::setCursor(console, 9, 1);
  console::printText(console.statement, "                     Satellite Aiming Chart", ItemEnding::endLine);
  console::printText(console.statement, "", ItemEnding::endLine);

  for (;;) {
    enterLocation(console, state.location);

    console::printText(console.statement, "", ItemEnding::endLine);
    // "Ouput" on purpose: the question is shown as the program has always
    // spelt it, and scripts and transcripts match it byte for byte.
    console::printText(console.statement, " Ouput to [S]creen    or    Screen and [P]rinter ?", ItemEnding::stayOnLine);
    if (!console::waitForKeyUnlessInputEnds(console, state.lastKey)) return;
    // The key is not checked against S: whatever is not P or p means screen only.
    state.outputMode =
        (state.lastKey == "P" || state.lastKey == "p") ? OutputMode::screenAndPrinter : OutputMode::screenOnly;

    produceChart(console, state);

    console::printText(console.statement, "  Press <SPACE BAR> to END, any other key for another",
                       ItemEnding::stayOnLine);
    if (!console::waitForKeyUnlessInputEnds(console, state.lastKey)) return;
    // The mode is still the one this chart was made with, as the next choice comes a round later.
    // Both branches below eject when it was printed, so a printed chart's page is closed before
    // another heading can reach the printer.
    const bool printed = state.outputMode == OutputMode::screenAndPrinter;
    if (state.lastKey == " ") {
      if (printed) ejectPrinterPage(console);
      console::clearScreen(console);
      return;
    }
    console::clearScreen(console);
    if (printed) ejectPrinterPage(console);
  }
}

}  // namespace tavir::chart
