/*
 * Runs console operations to the end of a run and checks what they leave behind: the fatal error
 * report, the break reply, the exit status and the state of the devices. Most tests pick through
 * the fixture's options whether input and output are consoles, prepare text or keys, and then call
 * a function that ends the run. That call sits in a lambda, so exitStatusOf or outcomeOf can hand
 * back how the run ended; closeProgram instead returns its outcome directly. The fixture outlives
 * the run, so its output, rows and counters can be read afterwards.
 */
#include "console/termination.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>

#include "console/key_polling.h"
#include "console/line_editor.h"
#include "console/output_statement.h"
#include "console/screen_services.h"
#include "support/console_fixture.h"

namespace tavir::console {
namespace {

using testing::ConsoleFixture;
using testing::exitStatusOf;
using testing::outcomeOf;

// Whether text is prefix, a site "XXXX:XXXX" in upper-case hexadecimal, then suffix.
bool isReport(const std::string& text, const std::string& prefix, const std::string& suffix = "") {
  // The exact length is checked first because compare throws for a start past the end of text. The
  // 9 is four digits, a colon and four digits.
  if (text.size() != prefix.size() + 9 + suffix.size()) return false;
  if (text.compare(0, prefix.size(), prefix) != 0 || text.compare(prefix.size() + 9, suffix.size(), suffix) != 0)
    return false;
  const std::string site = text.substr(prefix.size(), 9);
  for (std::size_t i = 0; i < 9; ++i) {
    const char c = site[i];
    const bool hex = std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
    // Index 4 must be the colon and the other eight places digits, so "00A1:0B2C" passes and
    // "00a1:0B2C" does not.
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return true;
}

// Ends in a blank because the site follows at once. isReport compares the padding too, so the
// spacing must match the report exactly.
constexpr const char* illegalCall = "Illegal function call in module TAVIR    at address ";

TEST(FatalReport, RedirectedOutputGetsTheReportLineAndNoKeyPrompt) {
  ConsoleFixture f({.inputIsConsole = true, .outputIsConsole = false});
  // Leaves the cursor behind "half", so the report must end that line first: hence the "\r\n"
  // ahead of the message below.
  printText(f.console().statement, "half", ItemEnding::stayOnLine);
  EXPECT_EQ(exitStatusOf([&] { setCursor(f.console(), 0, 0); }), 255);
  const std::string out = f.standardOutput();
  EXPECT_TRUE(isReport(out, std::string("half\r\n") + illegalCall, "\r\n")) << out;
  EXPECT_EQ(f.console().termination.reported, 5);
  EXPECT_EQ(f.devices().system().pausedFor().count(), 0);
}

TEST(FatalReport, OnTheConsoleItStandsBelowAnEmptyLineAndWaitsForAKey) {
  ConsoleFixture f;
  printText(f.console().statement, "chart row", ItemEnding::endLine);
  f.devices().keys().pause();
  // An extended key carries no character, so this also shows that the wait accepts such a key.
  f.devices().keys().press(platform::KeyEvent::extended(platform::scan::f1));
  // 300 is past 255, the largest byte value. The text ended row 1, so the report skips row 2 and
  // stands on row 3; the prompt follows on row 5 after another empty row, and the cursor ends at
  // the start of row 6.
  EXPECT_EQ(exitStatusOf([&] { charFromCode(f.console(), 300); }), 255);
  EXPECT_EQ(f.row(1), "chart row");
  EXPECT_EQ(f.row(2), "");
  EXPECT_TRUE(isReport(f.row(3), illegalCall)) << f.row(3);
  EXPECT_EQ(f.row(4), "");
  EXPECT_EQ(f.row(5), "Press any key to return to system");
  EXPECT_EQ(f.cursorRow(), 6);
  EXPECT_EQ(f.cursorColumn(), 1);
  EXPECT_EQ(f.devices().system().pausedFor().count(), 150);
  EXPECT_TRUE(f.devices().keys().exhausted());
  EXPECT_EQ(f.devices().keys().discardCount(), 2);
  EXPECT_EQ(f.devices().system().restoreCount(), 1);
  EXPECT_TRUE(f.devices().display().cursorVisible());
}

TEST(FatalReport, TheSiteNamesTheCallerAndIsStable) {
  const auto here = std::source_location::current();
  const std::string site = formatSite(here);
  EXPECT_TRUE(isReport(site, "")) << site;
  EXPECT_EQ(site, formatSite(here));
  char line[5];
  std::snprintf(line, sizeof line, "%04X", here.line());
  EXPECT_EQ(site.substr(5), line);
  // This current() is taken on a later line than here, so its site must differ.
  EXPECT_NE(site, formatSite(std::source_location::current()));
}

TEST(FatalReport, AReportAtTheBottomOfTheDisplayScrollsTheWholeDisplay) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = true});
  f.devices().display().putCells(25, 1, "bottom", 7);
  setCursor(f.console(), 25, 1);
  // Two line ends move "bottom" from row 25 to row 23: one before the report, which leaves the
  // empty line on other displays, and one after it. Input is redirected, so no key prompt follows
  // and row 25 stays empty.
  EXPECT_EQ(exitStatusOf([&] { repeatChar(f.console(), -1, "x"); }), 255);
  EXPECT_EQ(f.row(23), "bottom");  // terminal rules: the whole display scrolls, bottom row included
  EXPECT_TRUE(isReport(f.row(24), illegalCall)) << f.row(24);
  EXPECT_EQ(f.row(25), "");
}

TEST(Break, FromRedirectedInputWritesBreakAndEndsWithStatus0) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  f.devices().streams().feedInput(
      "ab\x03"
      "more");
  // Byte 3 ends the run from inside editLine, with status 0 where a fatal error gives 255.
  EXPECT_EQ(exitStatusOf([&] { editLine(f.console()); }), 0);
  // With both streams redirected the reply reaches standard output only when accepted.
  EXPECT_EQ(f.standardOutput(), "*Break*");
  EXPECT_EQ(f.devices().system().pausedFor().count(), 0);
}

TEST(NormalEnd, EndOfInputAtAKeyPollEndsQuietlyWithStatus0) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  f.devices().streams().feedInput("x");
  EXPECT_EQ(pollKey(f.console()), "x");
  // The only byte went to the first poll, so this one meets the end of input.
  EXPECT_EQ(exitStatusOf([&] { pollKey(f.console()); }), 0);
  EXPECT_EQ(f.standardOutput(), "");
  EXPECT_EQ(f.devices().system().restoreCount(), 1);
}

TEST(NormalEnd, AFailingLastFlushMakesTheStatus255AndKeepsTheError) {
  struct Case {
    int error;
    int status;
    int recorded;
  };
  // A closed pipe (EPIPE) counts as a normal end and leaves no error recorded, while a full disk
  // or an I/O error turns the status into 255.
  const Case cases[] = {{ENOSPC, 255, ENOSPC}, {EIO, 255, EIO}, {EPIPE, 0, 0}};
  // The end where the dialogue returns, and the same end deep in the run.
  for (const bool deep : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.error << (deep ? " deep" : " at the entry"));
      ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
      printText(f.console().statement, "last chart row", ItemEnding::endLine);
      // The printed line is still gathered at this point, so the error first strikes in the flush
      // at the end.
      f.devices().streams().failWritesWith(c.error);
      const std::optional<RunOutcome> outcome =
          deep ? outcomeOf([&] { endProgram(f.console()); }) : closeProgram(f.console());
      ASSERT_TRUE(outcome.has_value());
      EXPECT_EQ(outcome->exitStatus, c.status);
      EXPECT_EQ(outcome->standardOutputError, c.recorded);
      EXPECT_EQ(f.console().termination.reported, 0);  // no report: the run was already ending
      EXPECT_EQ(f.devices().system().restoreCount(), 1);
    }
  }
}

TEST(NormalEnd, WhatWasGatheredGoesOutAtTheEnd) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  printText(f.console().statement, "chart row", ItemEnding::endLine);
  // Nothing has reached the stream yet; without the flush in closeProgram the row would be lost.
  EXPECT_EQ(f.devices().streams().output(), "");
  const RunOutcome outcome = closeProgram(f.console());
  EXPECT_EQ(f.devices().streams().output(), "chart row\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.standardOutputError, 0);
}

TEST(Start, BreakIsInertForTheRunAndTheStreamsAreRecorded) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = true});
  EXPECT_TRUE(f.devices().system().breakInert());
  EXPECT_FALSE(f.console().attachment.inputIsConsole);
  EXPECT_TRUE(f.console().attachment.outputIsConsole);
  // Ending the run also undoes the inert break, as the check after it shows.
  EXPECT_EQ(exitStatusOf([&] { endProgram(f.console()); }), 0);
  EXPECT_FALSE(f.devices().system().breakInert());
}

}  // namespace
}  // namespace tavir::console
