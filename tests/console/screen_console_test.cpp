/*
 * Checks where printed text lands on a display with 80 columns, 24 scrolling text rows and a
 * separate row 25, and which bytes reach standard output when that is redirected. A fixture built
 * without arguments writes to the display, while the two flags say which streams are attached to a
 * console. Text goes in through the console's statement, whose line position carries over from one
 * call to the next, so the order of the calls within a test matters. Redirected output is gathered
 * first and written out later, when a key read could wait or a size bound is passed. Calls that
 * may end the run are wrapped in exitStatusOf or outcomeOf, which turn the ending into a value to
 * compare.
 */
#include "console/screen_console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "console/key_polling.h"
#include "console/output_statement.h"
#include "console/screen_services.h"
#include "support/console_fixture.h"

namespace tavir::console {
namespace {

using testing::ConsoleFixture;

// A text that does not fit in the rest of the row moves to the next row as a whole instead of
// being split. With 41 cells used, 39 more make exactly 80 and stay. The cursor then reports
// column 81, which means the row is full but no line end has happened yet.
TEST(ScreenPlacement, FitRuleAtTheRightEdge) {
  ConsoleFixture f;
  printText(f.console().statement, std::string(41, 'a'), ItemEnding::stayOnLine);
  printText(f.console().statement, std::string(39, 'b'), ItemEnding::stayOnLine);
  EXPECT_EQ(f.row(1), std::string(41, 'a') + std::string(39, 'b'));
  EXPECT_EQ(f.cursorRow(), 1);
  EXPECT_EQ(f.cursorColumn(), 81);

  // One character more makes 41 + 40 = 81, so the second text starts row 2 and ends with the
  // cursor in column 41.
  ConsoleFixture g;
  printText(g.console().statement, std::string(41, 'a'), ItemEnding::stayOnLine);
  printText(g.console().statement, std::string(40, 'b'), ItemEnding::stayOnLine);
  EXPECT_EQ(g.row(1), std::string(41, 'a'));
  EXPECT_EQ(g.row(2), std::string(40, 'b'));
  EXPECT_EQ(g.cursorColumn(), 41);
}

// Column 81 is a pending state: the row change is put off until something follows. If the wrap
// happened at once, the end of line would add a second one and "next" would land on row 3.
TEST(ScreenPlacement, FullRowThenEndLineGivesOneLineEnd) {
  ConsoleFixture f;
  printText(f.console().statement, std::string(80, 'x'), ItemEnding::stayOnLine);
  EXPECT_EQ(f.cursorRow(), 1);
  EXPECT_EQ(f.cursorColumn(), 81);
  printText(f.console().statement, "", ItemEnding::endLine);
  printText(f.console().statement, "next", ItemEnding::endLine);
  EXPECT_EQ(f.row(2), "next");
}

// A text longer than a whole row can't be kept in one piece, so from column 1 it fills the row and
// wraps after 80 characters.
TEST(ScreenPlacement, The81stCharacterStartsTheNextRow) {
  ConsoleFixture f;
  printText(f.console().statement, std::string(81, 'x'), ItemEnding::stayOnLine);
  EXPECT_EQ(f.row(1), std::string(80, 'x'));
  EXPECT_EQ(f.row(2), "x");
  EXPECT_EQ(f.cursorRow(), 2);
  EXPECT_EQ(f.cursorColumn(), 2);
}

TEST(ScreenPlacement, MovingToAColumn) {
  struct Case {
    int startColumn;
    std::int16_t n;
    int row;
    int column;
  };
  // Columns past the width wrap by 80: 85 becomes 5, and 160, a multiple of 80, becomes 1, as do
  // zero and negative values. A target left of the cursor is taken on the next row, so 42 to 15
  // ends on row 2, while a target equal to the current column moves nothing.
  const Case cases[] = {
      {5, 17, 1, 17}, {17, 17, 1, 17}, {42, 15, 2, 15}, {1, 0, 1, 1},   {1, 85, 1, 5},
      {1, 160, 1, 1}, {5, 1, 2, 1},    {1, -3, 1, 1},   {1, 15, 1, 15}, {17, 17, 1, 17},
  };
  for (const Case& c : cases) {
    ConsoleFixture f;
    // One letter fewer than startColumn puts the cursor exactly there; for column 1 the text is
    // empty.
    printText(f.console().statement, std::string(static_cast<std::size_t>(c.startColumn - 1), 'a'),
              ItemEnding::stayOnLine);
    tabToColumn(f.console().statement, c.n);
    printText(f.console().statement, "", ItemEnding::stayOnLine);
    SCOPED_TRACE("from column " + std::to_string(c.startColumn) + " to " + std::to_string(c.n));
    EXPECT_EQ(f.cursorRow(), c.row);
    EXPECT_EQ(f.cursorColumn(), c.column);
    // The blanks overwrite the cells between.
    if (c.row == 2) {
      // The blanks written up to the target column don't show here, since row() leaves out
      // trailing blanks.
      EXPECT_EQ(f.row(2), "");
    }
  }
}

// Seventeen characters leave the cursor in column 18, already past the target, so the move goes to
// the next row. Sixteen blanks then put the "x" in column 17.
TEST(ScreenPlacement, MovingToColumn17AfterA17CharacterTextWrites16Blanks) {
  ConsoleFixture f;
  printText(f.console().statement, std::string(17, 'n'), ItemEnding::stayOnLine);
  tabToColumn(f.console().statement, 17);
  printText(f.console().statement, "x", ItemEnding::endLine);
  EXPECT_EQ(f.row(1), std::string(17, 'n'));
  EXPECT_EQ(f.row(2), std::string(16, ' ') + "x");
}

TEST(ScreenPlacement, EndLineOnTheLastTextRowScrollsAndSparesTheBottomRow) {
  ConsoleFixture f;
  f.devices().display().putCells(25, 1, "bottom row", 7);
  // The first 23 line ends take the cursor from row 1 to row 24. The 24th has no text row left to
  // move to, so rows 1 to 24 scroll up by one: "row 1" is lost and row 24 becomes blank.
  for (int r = 1; r <= 24; ++r) printText(f.console().statement, "row " + std::to_string(r), ItemEnding::endLine);
  EXPECT_EQ(f.row(1), "row 2");
  EXPECT_EQ(f.row(23), "row 24");
  EXPECT_EQ(f.row(24), "");
  EXPECT_EQ(f.row(25), "bottom row");
  EXPECT_EQ(f.cursorRow(), 24);
  EXPECT_EQ(f.cursorColumn(), 1);
}

TEST(ScreenPlacement, ClearScreenKeepsTheBottomRow) {
  ConsoleFixture f;
  f.devices().display().putCells(25, 1, "bottom row", 7);
  printText(f.console().statement, "text", ItemEnding::stayOnLine);
  clearScreen(f.console());
  EXPECT_EQ(f.row(1), "");
  EXPECT_EQ(f.row(25), "bottom row");
  EXPECT_EQ(f.cursorRow(), 1);
  EXPECT_EQ(f.cursorColumn(), 1);
}

TEST(ScreenPlacement, ControlCodes) {
  ConsoleFixture f;
  Console& console = f.console();
  auto write = [&console](std::string_view text) { printText(console.statement, text, ItemEnding::stayOnLine); };

  // The literal is in two pieces because a hex escape takes in every hex digit that follows:
  // "\x08c" would be one character, not 8 and then "c". Four cells are written, which puts the
  // cursor in column 5.
  write(
      "ab\x08"
      "c");  // 8 is a glyph, not a backspace
  EXPECT_EQ(f.devices().display().cell(1, 3).character, 8);
  EXPECT_EQ(f.cursorColumn(), 5);

  // Tab stops lie eight columns apart, at 9 and 17 here. From 5 the tab goes to 9; from 9, itself
  // a stop, it goes on to 17.
  write("\t");
  EXPECT_EQ(f.cursorColumn(), 9);
  write("\t");  // at least one blank
  EXPECT_EQ(f.cursorColumn(), 17);

  write("\x1e");  // up: already on the first row
  EXPECT_EQ(f.cursorRow(), 1);
  write("\x1f\x1f");  // down
  EXPECT_EQ(f.cursorRow(), 3);
  write("\x1d");  // left
  EXPECT_EQ(f.cursorColumn(), 16);
  write("\x1c\x1c");  // right
  EXPECT_EQ(f.cursorColumn(), 18);
  write("\x0b");  // home, nothing cleared
  EXPECT_EQ(f.cursorRow(), 1);
  EXPECT_EQ(f.cursorColumn(), 1);
  EXPECT_EQ(f.row(1).substr(0, 2), "ab");

  write("\x1d");  // left from column 1 of the first row stays
  EXPECT_EQ(f.cursorColumn(), 1);
  setCursor(console, 3, 1);
  write("\x1d");  // left from column 1 goes to the end of the row above
  EXPECT_EQ(f.cursorRow(), 2);
  EXPECT_EQ(f.cursorColumn(), 80);
  write("\x1c");  // right from the last column goes to the next row
  EXPECT_EQ(f.cursorRow(), 3);
  EXPECT_EQ(f.cursorColumn(), 1);

  write("\a");
  EXPECT_EQ(f.devices().display().bellCount(), 1);
  EXPECT_EQ(f.cursorColumn(), 1);

  write("\x0c");  // clears the text view
  EXPECT_EQ(f.row(1), "");
  EXPECT_EQ(f.cursorRow(), 1);
}

TEST(ScreenPlacement, TheBottomRowIsReachedOnlyBySetCursor) {
  ConsoleFixture f;
  setCursor(f.console(), 25, 1);
  printText(f.console().statement, "label", ItemEnding::stayOnLine);
  EXPECT_EQ(f.row(25), "label");
  // The cursor leaves row 25 for the last text row, so text printed after this no longer touches
  // the label.
  printText(f.console().statement, "", ItemEnding::endLine);  // the line end scrolls the text view, not row 25
  EXPECT_EQ(f.cursorRow(), 24);
  EXPECT_EQ(f.row(25), "label");
}

TEST(RedirectedOutput, LineEndsAreCarriageReturnLineFeedAndTheColumnIsItsOwn) {
  ConsoleFixture f({.inputIsConsole = true, .outputIsConsole = false});
  Console& console = f.console();
  clearScreen(console);
  printText(console.statement, std::string(41, 'a'), ItemEnding::stayOnLine);
  printText(console.statement, std::string(40, 'b'), ItemEnding::endLine);  // does not fit: a line end first
  // The line feed inside the text becomes a full line end and restarts the column count. After "y"
  // the column is 2, so moving to column 5 writes three blanks before "z".
  printText(console.statement, "x\ny", ItemEnding::stayOnLine);
  tabToColumn(console.statement, 5);
  printText(console.statement, "z", ItemEnding::endLine);
  printText(console.statement, std::string(100, 'c'), ItemEnding::endLine);  // no wrapping at the width
  EXPECT_EQ(f.standardOutput(), std::string(41, 'a') + "\r\n" + std::string(40, 'b') + "\r\nx\r\ny   z\r\n" +
                                    std::string(100, 'c') + "\r\n");
  EXPECT_EQ(f.row(1), "");  // the display is not written
}

// Text of the program's own goes out unscanned, but lands as any text does:
// the fit rule, the wrap at the right edge, the line ends, on the display
// and redirected alike.
TEST(ScreenPlacement, ProgramTextLandsAsAnyText) {
  struct Attachment {
    bool inputIsConsole;
    bool outputIsConsole;
  };
  // Runs the same sequence on two consoles, one for each print function, and compares them. On the
  // display the rows and the cursor show a difference; with output redirected the text is in
  // standardOutput() instead.
  for (const Attachment a : {Attachment{true, true}, Attachment{true, false}, Attachment{false, false}}) {
    ConsoleFixture scanned({.inputIsConsole = a.inputIsConsole, .outputIsConsole = a.outputIsConsole});
    ConsoleFixture plain({.inputIsConsole = a.inputIsConsole, .outputIsConsole = a.outputIsConsole});
    printText(scanned.console().statement, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ItemEnding::stayOnLine);
    printText(scanned.console().statement, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", ItemEnding::endLine);
    printText(scanned.console().statement,
              "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
              ItemEnding::stayOnLine);
    tabToColumn(scanned.console().statement, 20);
    printText(scanned.console().statement, "", ItemEnding::endLine);
    printProgramText(plain.console().statement, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ItemEnding::stayOnLine);
    printProgramText(plain.console().statement, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                     ItemEnding::endLine);
    printProgramText(plain.console().statement,
                     "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
                     ItemEnding::stayOnLine);
    tabToColumn(plain.console().statement, 20);
    printProgramText(plain.console().statement, "", ItemEnding::endLine);
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(plain.row(row), scanned.row(row)) << row;
    EXPECT_EQ(plain.cursorRow(), scanned.cursorRow());
    EXPECT_EQ(plain.cursorColumn(), scanned.cursorColumn());
    EXPECT_EQ(plain.standardOutput(), scanned.standardOutput());
  }
  // The comparison above would also hold if both functions went wrong in the same way, so this
  // pins the actual result: 90 characters fill row 1 and leave ten on row 2.
  ConsoleFixture f;
  printProgramText(f.console().statement,
                   "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
                   ItemEnding::endLine);
  EXPECT_EQ(f.row(1), std::string(80, 'c'));
  EXPECT_EQ(f.row(2), std::string(10, 'c'));
}

TEST(RedirectedOutput, TheDisplayIsLeftAloneOnlyWhenBothStreamsAreRedirected) {
  struct Case {
    bool inputIsConsole;
    const char* rowAfterClear;
    int cursorRow;
  };
  // With a console still on the input side, clearing and cursor moves act on the display although
  // the text goes elsewhere. With both streams redirected neither has an effect, and in both cases
  // standard output gets the text alone.
  const Case cases[] = {{true, "", 9}, {false, "kept", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputIsConsole);
    ConsoleFixture f({.inputIsConsole = c.inputIsConsole, .outputIsConsole = false});
    f.devices().display().putCells(1, 1, "kept", 7);
    clearScreen(f.console());
    EXPECT_EQ(f.row(1), c.rowAfterClear);
    setCursor(f.console(), 9, 1);
    EXPECT_EQ(f.cursorRow(), c.cursorRow);
    printText(f.console().statement, "out", ItemEnding::endLine);
    EXPECT_EQ(f.standardOutput(), "out\r\n");
  }
}

TEST(RedirectedOutput, IsGatheredUntilAKeyIsReadAndGoesOutInOneWrite) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  f.devices().streams().feedInput("k");
  printText(f.console().statement, "first line", ItemEnding::endLine);
  printText(f.console().statement, "second", ItemEnding::stayOnLine);
  // The bell joins the gathered text as a character, so it keeps its place after "second" and
  // needs no write of its own.
  beep(f.console());
  EXPECT_EQ(f.devices().streams().output(), "");
  EXPECT_EQ(pollKey(f.console()), "k");
  EXPECT_EQ(f.devices().streams().output(), "first line\r\nsecond\a");
  EXPECT_EQ(f.devices().streams().writeCount(), 1);
}

TEST(RedirectedOutput, KeepsGatheringWhileTheKeysAreAlreadyReadAhead) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  f.devices().streams().feedInput("kl");
  f.devices().streams().setInputReadAhead(true);
  printText(f.console().statement, "first", ItemEnding::endLine);
  EXPECT_EQ(pollKey(f.console()), "k");  // "k" and "l" were read at once
  printText(f.console().statement, "second", ItemEnding::endLine);
  EXPECT_EQ(pollKey(f.console()), "l");
  EXPECT_EQ(f.devices().streams().writeCount(), 0);
  // Nothing is read ahead any more: the next read could wait, so first
  // everything gathered goes out.
  printText(f.console().statement, "third", ItemEnding::stayOnLine);
  // The input is used up, so this read returns no key and ends the run with status 0, after the
  // gathered text has gone out in a single write.
  EXPECT_EQ(testing::exitStatusOf([&] { pollKey(f.console()); }), 0);
  EXPECT_EQ(f.devices().streams().output(), "first\r\nsecond\r\nthird");
  EXPECT_EQ(f.devices().streams().writeCount(), 1);
}

TEST(RedirectedOutput, ADeviceFailureEndsTheRunAtTheFlushThatMetIt) {
  struct Case {
    int error;
    int status;  // -1: the run goes on
  };
  // EIO and ENOSPC end the run with status 255 and reported number 57. EPIPE and EBADF let it go
  // on, with no error recorded, although the text is lost there too.
  const Case cases[] = {{EIO, 255}, {ENOSPC, 255}, {EPIPE, -1}, {EBADF, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
    f.devices().streams().feedInput("k");
    f.devices().streams().failWritesWith(c.error);
    printText(f.console().statement, "first line", ItemEnding::endLine);  // only gathered
    // The outcome is empty when pollKey returns normally, which the next line maps to -1.
    const std::optional<RunOutcome> outcome = testing::outcomeOf([&] { pollKey(f.console()); });
    EXPECT_EQ(outcome ? outcome->exitStatus : -1, c.status);
    EXPECT_EQ(f.console().termination.reported, c.status == 255 ? 57 : 0);
    EXPECT_EQ(f.console().standardOutputError(), c.status == 255 ? c.error : 0);
    EXPECT_EQ(f.devices().streams().output(), "");  // nothing written, the report neither
    if (c.status == 255) {
      ASSERT_TRUE(outcome.has_value());
      EXPECT_EQ(outcome->standardOutputError, c.error);
      // The flush that failed, then the closing one with the report; no more.
      EXPECT_EQ(f.devices().streams().writeCount(), 2);
    }
  }
}

TEST(RedirectedOutput, PassingTheBoundWritesOutAndAFailureThereEndsTheRun) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  const std::string row(79, 'r');
  // Each line takes 81 bytes, 79 characters and two for the line end, and the division rounds
  // down, so these rows stay within the bound and one more passes it. Were the bound 1000, 12 rows
  // would make 972 bytes and the 13th 1053.
  const std::size_t rows = platform::standardOutputBound / (row.size() + 2);
  for (std::size_t i = 0; i < rows; ++i) printText(f.console().statement, row, ItemEnding::endLine);
  EXPECT_EQ(f.devices().streams().writeCount(), 0);
  // Set only after the rows are gathered, so the failure meets the write caused by passing the
  // bound.
  f.devices().streams().failWritesWith(ENOSPC);
  EXPECT_EQ(testing::exitStatusOf([&] { printText(f.console().statement, row, ItemEnding::endLine); }), 255);
  EXPECT_EQ(f.console().termination.reported, 57);
  EXPECT_EQ(f.devices().streams().output(), "");
}

TEST(ScreenServices, BadArgumentsEndTheRunWithError5) {
  struct Case {
    const char* what;
    std::function<void(Console&)> call;
  };
  // Each value lies just outside an accepted range: rows 1 to 25, columns 1 to 80, codes up to
  // 255, counts from 0. The empty text fails because there is no first character to repeat.
  const Case cases[] = {
      {"row 0", [](Console& c) { setCursor(c, 0, 1); }},
      {"row 26", [](Console& c) { setCursor(c, 26, 1); }},
      {"column 81", [](Console& c) { setCursor(c, 1, 81); }},
      {"column 0", [](Console& c) { setCursor(c, 1, 0); }},
      {"code 256", [](Console& c) { charFromCode(c, 256); }},
      {"code -1", [](Console& c) { charFromCode(c, -1); }},
      {"empty repeat text", [](Console& c) { repeatChar(c, 3, ""); }},
      {"negative repeat count", [](Console& c) { repeatChar(c, -1, "-"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
    EXPECT_EQ(testing::exitStatusOf([&] { c.call(f.console()); }), 255);
    // The 23 characters are the line end and the message itself; whatever the report adds after
    // them is not compared.
    EXPECT_EQ(f.standardOutput().substr(0, 23), "\r\nIllegal function call");
  }
}

// The accepted side of the same limits: count 0 gives an empty text, and code 255 and the cell at
// row 25, column 80 are valid. Only the first character of "-abc" is repeated.
TEST(ScreenServices, RepeatAndCharacterCodes) {
  ConsoleFixture f;
  EXPECT_EQ(repeatChar(f.console(), 0, "-"), "");
  EXPECT_EQ(repeatChar(f.console(), 70, "-abc"), std::string(70, '-'));
  EXPECT_EQ(charFromCode(f.console(), 12), "\x0c");
  EXPECT_EQ(charFromCode(f.console(), 255), "\xff");
  setCursor(f.console(), 25, 80);
  EXPECT_EQ(f.cursorRow(), 25);
}

}  // namespace
}  // namespace tavir::console
