#include "chart/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/chart_transcripts.h"
#include "support/golden_session.h"
#include "support/run_harness.h"

namespace tavir::chart {
namespace {

using testing::RunHarness;

TEST(Dialogue, NEndsTheRunAndLeavesTheIntroduction) {
  // A blank before or after the letter still counts as a plain n.
  for (const char* reply : {"n", " n", "n "}) {
    SCOPED_TRACE(reply);
    RunHarness run;
    run.typeLine(reply);
    EXPECT_EQ(run.run(), 0);
    for (int r = 0; r < 13; ++r) EXPECT_EQ(run.row(r + 1), testing::introductionLines()[static_cast<std::size_t>(r)]);
    std::string shown = std::string("Continue (Y/n)? ") + reply;
    // Rows are compared without trailing blanks. For "n " the last other character is at index 16,
    // so the erase starts at 17; for "n" that is the end of the string and nothing goes.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(run.row(14), shown);
    EXPECT_EQ(run.row(15), "");
    EXPECT_EQ(run.standardOutput(), "");
    EXPECT_TRUE(run.keys().exhausted());
  }
}

TEST(Dialogue, RedirectedNRunIsTheIntroductionAndTheQuestion) {
  RunHarness run({.inputIsConsole = false, .outputIsConsole = false});
  run.streams().feedInput("n\r\n");
  EXPECT_EQ(run.run(), 0);
  // With both ends redirected the answer shows up after the question, and lines end in CR LF.
  const std::string expected = testing::crlfLines(testing::introductionLines()) + "Continue (Y/n)? n\r\n";
  EXPECT_EQ(run.standardOutput(), expected);
}

TEST(Dialogue, ACommaIsAskedAgainAndNoGoesOnToTheTitle) {
  RunHarness run;
  run.typeLine("n,x");
  // Only a lone n ends the run: "no" is taken as a wish to continue.
  run.typeLine("no");
  run.typeLine("Home");  // the location's name: the rest of the script is cut short
  EXPECT_THROW(run.run(), platform::KeyScriptExhausted);
  EXPECT_EQ(run.row(9), "                     Satellite Aiming Chart");
  EXPECT_EQ(run.row(10), "");
  EXPECT_EQ(run.row(11), "Location name: Home");
}

TEST(Dialogue, EndOfRedirectedInputAtTheContinueQuestionIsError62) {
  RunHarness run({.inputIsConsole = false, .outputIsConsole = false});
  // There is no line end after the Y, so the input runs out before the answer is complete, and the
  // letter isn't shown in the output either.
  run.streams().feedInput("Y");
  EXPECT_EQ(run.run(), 255);
  const std::string out = run.standardOutput();
  // The expected text stops before the address, which is left open here.
  const std::string tail = "Continue (Y/n)? \r\nInput past end of file in module TAVIR    at address ";
  EXPECT_NE(out.find(tail), std::string::npos) << out;
}

// Answers everything up to the output choice: decimal latitude 32, longitude 97.
void enterDallas(RunHarness& run) { run.keys().type(testing::dallasEntryKeys()); }

TEST(Dialogue, APrintedChartGetsItsPageEjectInBothBranches) {
  RunHarness run;
  run.typeLine("y");
  enterDallas(run);
  run.keys().type("p");
  run.keys().type("x");  // another chart
  enterDallas(run);
  run.keys().type("P");
  run.keys().type(" ");  // the end
  EXPECT_EQ(run.run(), 0);
  const std::string& bytes = run.printer().bytes();
  const std::string eject = "\x0c\r\n";
  const std::size_t first = bytes.find(eject);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(bytes.find(eject, first + 3), bytes.size() - 3);  // the second is the last thing sent
  // The second chart follows the first one's page eject, whole.
  const std::string chart = testing::dallasPrintedChart();
  EXPECT_EQ(bytes.substr(first + 3, chart.size()), chart);
  EXPECT_EQ(run.printer().openCount(), 1);
  EXPECT_FALSE(run.printer().isOpen());
  // The end clears the screen.
  EXPECT_EQ(run.screenText(), "");
}

TEST(Dialogue, ThePrinterIsToldWhereEachChartIsCompleteAndWhereItEnds) {
  RunHarness run;
  run.typeLine("y");
  enterDallas(run);
  run.keys().type("p");
  run.keys().type("x");  // another chart, screen only
  enterDallas(run);
  run.keys().type("s");
  run.keys().type("x");
  enterDallas(run);
  run.keys().type("p");
  run.keys().type(" ");
  EXPECT_EQ(run.run(), 0);
  const std::string& bytes = run.printer().bytes();
  // The second printed chart starts just behind the first eject. The chart shown on the screen in
  // between adds neither bytes nor marks.
  const std::size_t second = bytes.find("\x0c\r\n") + 3;
  // Complete right after the last row, before the page eject; over after it.
  const std::vector<std::size_t> complete{second - 3, bytes.size() - 3};
  // An end mark lies three bytes after its complete mark, the length of the eject.
  const std::vector<std::size_t> ends{second, bytes.size()};
  EXPECT_EQ(run.printer().completeMarks(), complete);
  EXPECT_EQ(run.printer().endMarks(), ends);
  EXPECT_EQ(bytes.substr(0, second - 3), testing::dallasPrintedChart());
}

TEST(Dialogue, AnotherChartStartsAtTheTopOfAClearedScreen) {
  RunHarness run;
  run.typeLine("y");
  enterDallas(run);
  run.keys().type("s");
  run.keys().press(platform::KeyEvent::extended(platform::scan::f1));  // any other key
  run.typeLine("Second place");
  // The script runs out at the deviation question, so the screen holds just the first two rows of
  // the new chart.
  EXPECT_THROW(run.run(), platform::KeyScriptExhausted);
  EXPECT_EQ(run.row(1), "Location name: Second place");
  EXPECT_EQ(run.row(2), "Magnetic Deviation?");
  EXPECT_EQ(run.printer().openCount(), 0);
}

// At a single-key question Ctrl-C doesn't stop the run. It is judged like other keys: not p, so no
// printing, and not the space bar, so another chart.
TEST(Dialogue, CtrlCAtTheKeyPollsIsAnOrdinaryKey) {
  RunHarness run;
  run.typeLine("y");
  enterDallas(run);
  run.keys().type("\x03");                 // the output choice: screen only
  run.keys().press(platform::KeyEvent{});  // the break key at the closing question: another chart
  run.typeLine("");
  EXPECT_THROW(run.run(), platform::KeyScriptExhausted);
  EXPECT_EQ(run.row(1), "Location name:");
  EXPECT_EQ(run.printer().openCount(), 0);
}

TEST(Dialogue, TheChartEndsAtTheFootOfTheTextView) {
  RunHarness run;
  run.typeLine("y");
  enterDallas(run);
  run.keys().type("s");
  run.keys().pause();
  EXPECT_THROW(run.run(), platform::KeyScriptExhausted);
  // Cell for cell the screen of the golden session, which printed its chart
  // as well: the printer changes nothing on the screen.
  const std::vector<std::string>& golden = testing::dallasSession().screen;
  ASSERT_EQ(golden.size(), 25u);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(run.displayConst().rowText(row), golden[static_cast<std::size_t>(row - 1)]) << row;
  }
  EXPECT_EQ(run.row(24), testing::closingQuestion());
  EXPECT_EQ(run.display().cursorColumn(), 54);
}

}  // namespace
}  // namespace tavir::chart
