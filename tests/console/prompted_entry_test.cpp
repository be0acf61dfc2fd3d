/*
 * Checks what the prompts for a number, a text and a whole line return, and what they leave on the
 * display or in redirected output. Replies are queued before the call, since a prompt keeps asking
 * until it accepts one. A rejected reply uses up one queued line, so such cases queue a second,
 * valid one.
 */
#include "console/prompted_entry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "console/output_statement.h"
#include "support/console_fixture.h"

namespace tavir::console {
namespace {

using testing::ConsoleFixture;

TEST(PromptForNumber, RedoFromStartLeavesAnEmptyRowAndAsksAgain) {
  ConsoleFixture f;
  f.devices().typeLine("abc");
  f.devices().typeLine("12.5");
  EXPECT_EQ(promptForNumber(f.console(), "Magnetic Deviation"), 12.5f);
  EXPECT_EQ(f.row(1), "Magnetic Deviation? abc");
  // The message does not follow directly on the reply's row; an extra line end leaves this one
  // empty.
  EXPECT_EQ(f.row(2), "");
  EXPECT_EQ(f.row(3), "Redo from start");
  EXPECT_EQ(f.row(4), "Magnetic Deviation? 12.5");
  EXPECT_EQ(f.cursorRow(), 5);
  EXPECT_EQ(f.cursorColumn(), 1);
}

TEST(PromptForNumber, ErrorsComeBeforeRedoFromStart) {
  struct Case {
    const char* reply;
    const char* message;
  };
  // 1E39 is beyond the largest float, about 3.4E38, and "%" asks for an integer, which 1.5 is not.
  // The specific message takes row 3 and moves the rest down by one.
  const Case cases[] = {{"1E39", "Overflow"}, {"1.5%", "Type mismatch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    ConsoleFixture f;
    f.devices().typeLine(c.reply);
    f.devices().typeLine("7");
    EXPECT_EQ(promptForNumber(f.console(), "Magnetic Deviation"), 7.0f);
    EXPECT_EQ(f.row(1), std::string("Magnetic Deviation? ") + c.reply);
    EXPECT_EQ(f.row(2), "");
    EXPECT_EQ(f.row(3), c.message);
    EXPECT_EQ(f.row(4), "Redo from start");
    EXPECT_EQ(f.row(5), "Magnetic Deviation? 7");
  }
}

TEST(PromptForNumber, Replies) {
  struct Case {
    const char* reply;
    bool accepted;
    float value;
  };
  // A comma or trailing letters reject the whole reply, but a blank between digits is skipped, so
  // "12 5" is 125. An empty reply is accepted as 0.
  const Case cases[] = {
      {"12,5", false, 0}, {"12.5abc", false, 0}, {"12 5", true, 125}, {"", true, 0}, {"-9.5", true, -9.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    ConsoleFixture f;
    f.devices().typeLine(c.reply);
    if (!c.accepted) f.devices().typeLine("1");
    const float value = promptForNumber(f.console(), "N");
    EXPECT_EQ(value, c.accepted ? c.value : 1.0f);
    EXPECT_EQ(f.row(3) == "Redo from start", !c.accepted);
  }
}

TEST(PromptForText, ContinueReplies) {
  struct Case {
    const char* reply;
    bool accepted;
    const char* text;
  };
  // Outer blanks are dropped and quotes protect a comma, but text behind the closing quote is
  // refused. An empty reply comes back as empty text, so a default is left to the caller.
  const Case cases[] = {
      {"n", true, "n"}, {" n ", true, "n"}, {"N", true, "N"},           {"no", true, "no"},
      {"", true, ""},   {"n,x", false, ""}, {"\"n, x\"", true, "n, x"}, {"\"n\"x", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    ConsoleFixture f;
    f.devices().typeLine(c.reply);
    if (!c.accepted) f.devices().typeLine("ok");
    EXPECT_EQ(promptForText(f.console(), "Continue (Y/n)"), c.accepted ? c.text : "ok");
    std::string shown = std::string("Continue (Y/n)? ") + c.reply;
    // Rows compare without trailing blanks, so the expected text loses them too: for an empty
    // reply it ends at the "?".
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(f.row(1), shown);
    if (!c.accepted) {
      EXPECT_EQ(f.row(3), "Redo from start");
    }
  }
}

TEST(PromptForLine, ReturnsTheWholeLineWithoutAQuestionMark) {
  ConsoleFixture f;
  f.devices().typeLine("  Lisbon, Portugal  ");
  EXPECT_EQ(promptForLine(f.console(), "Location name: "), "  Lisbon, Portugal  ");
  // One blank comes from the prompt and two from the reply.
  EXPECT_EQ(f.row(1), "Location name:   Lisbon, Portugal");
  EXPECT_EQ(f.cursorRow(), 2);
}

TEST(PromptedEntry, RedirectedStreamsCarryPromptReplyAndMessages) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  f.devices().streams().feedInput("x\r\n4\r\n");
  EXPECT_EQ(promptForNumber(f.console(), "Minutes"), 4.0f);
  // The reply is copied to the output although nobody typed it there, and its line end plus an
  // extra one make the empty line.
  EXPECT_EQ(f.standardOutput(), "Minutes? x\r\n\r\nRedo from start\r\nMinutes? 4\r\n");
  EXPECT_EQ(f.row(1), "");
}

TEST(PromptedEntry, ConsoleInputWithRedirectedOutputEndsTheDisplayRowToo) {
  ConsoleFixture f({.inputIsConsole = true, .outputIsConsole = false});
  f.devices().typeLine("ab");
  f.devices().typeLine("cd");
  EXPECT_EQ(promptForLine(f.console(), "Name: "), "ab");
  EXPECT_EQ(promptForLine(f.console(), "Name: "), "cd");
  EXPECT_EQ(f.standardOutput(), "Name: ab\r\nName: cd\r\n");
  EXPECT_EQ(f.row(1), "ab");
  // The prompt goes only to the stream, the typed keys to both. The second reply shows that the
  // first ended its display row; otherwise row 1 would read "abcd".
  EXPECT_EQ(f.row(2), "cd");
}

}  // namespace
}  // namespace tavir::console
