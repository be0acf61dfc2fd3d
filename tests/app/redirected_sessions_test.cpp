// Whole sessions of the built program with both streams redirected, against
// transcripts built from the dialogue's own texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/chart_transcripts.h"
#include "support/program_runner.h"

namespace tavir::app {
namespace {

// Each test hands the program one string holding every keystroke of a session, then checks its
// exit status and what it wrote. The expected text is joined from the pieces defined here, with
// the echoed replies written in after their prompts. These constants are initialized in the order
// they are written, so one built from another, as the output choice is from the line end, has to
// stand below it.
const std::string crlf = "\r\n";

std::string lines(const std::vector<std::string>& texts) { return testing::crlfLines(texts); }

const std::string introduction = lines(testing::introductionLines());

const std::string title = lines({"                     Satellite Aiming Chart", ""});

// The key pressed here is not echoed: in the transcripts an empty line and the first coordinate
// prompt follow directly.
const std::string formChoice = lines({
    "",
    " Do you wish to input location data as decimal Degrees (i.e. 32.00)",
    "  or as Degrees / Minutes / Seconds (i.e. 32 00' 00' ')",
    "      (D)=Decimal      (M)=Minutes/Seconds",
});

// "Ouput" is the program's own spelling (chart/dialogue.cpp).
const std::string outputChoice = crlf + " Ouput to [S]creen    or    Screen and [P]rinter ?";
const std::string& closingQuestion = testing::closingQuestion();

// The Dallas heading with another station's name and place.
std::string screenHeading(const std::string& name, const std::string& latitude, const std::string& longitude) {
  // A copy, so the edits below stay out of the shared heading; rows after the second are kept as
  // they are.
  std::vector<std::string> heading = testing::dallasScreenHeading();
  // Cuts the last 6 characters, whatever they are, so the shared row has to end in "Dallas".
  heading[0] = heading[0].substr(0, heading[0].size() - std::string("Dallas").size()) + name;
  // Both values come already formatted to two decimals, with a leading blank or minus sign, as "
  // 32.51" or "-97.00".
  heading[1] = "              Latitude: " + latitude + " Longitude: " + longitude;
  return lines(heading);
}

std::string dallasRows() { return lines(testing::dallasScreenRows()); }

// A line read as a reply leaves its 10 behind; the key polls that follow
// read it as "any other key" (the output choice) or skip it (the form choice).
TEST(RedirectedSession, DecimalDegrees) {
  // The d is a single key with no Enter, so the latitude follows it at once. The 10 left after 97
  // answers the output choice, and the last blank answers the closing question.
  const testing::RedirectedRun run = testing::runRedirected("y\r\nDallas\r\n9\r\nd32\r\n97\r\n ");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? y\r\n" + title + "Location name: Dallas\r\n" +
                            "Magnetic Deviation? 9\r\n" + formChoice + crlf + "  Latitude: ? 32\r\n" + crlf +
                            " Longitude: ? 97\r\n" + outputChoice + crlf + screenHeading("Dallas", " 32.00", " 97.00") +
                            dallasRows() + closingQuestion);
}

// Minutes of 60 and of 59.5 are each refused with a bell, and only the minutes are asked again.
// The accepted 32 30' 36" gives 32 + 30/60 + 36/3600 = 32.51 in the heading.
TEST(RedirectedSession, DegreesMinutesSecondsWithRefusedMinutes) {
  const testing::RedirectedRun run =
      testing::runRedirected("y\r\nHere\r\n0\r\nm32\r\n60\r\n30\r\n36\r\n-97\r\n59.5\r\n0\r\n0\r\n ");
  EXPECT_EQ(run.status, 0);
  const std::string entry = "Location name: Here\r\nMagnetic Deviation? 0\r\n" + formChoice + crlf +
                            "  Latitude Degrees :? 32\r\n"
                            "           Minutes :? 60\r\n\a"
                            "           Minutes :? 30\r\n"
                            "           Seconds :? 36\r\n" +
                            crlf +
                            " Longitude Degrees:? -97\r\n"
                            "           Minutes:? 59.5\r\n\a"
                            "           Minutes:? 0\r\n"
                            "           Seconds:? 0\r\n";
  const std::string start = introduction + "Continue (Y/n)? y\r\n" + title + entry + outputChoice + crlf +
                            screenHeading("Here", " 32.51", "-97.00");
  // Only the start and the end are compared; the satellite rows between them may be anything.
  EXPECT_EQ(run.output.substr(0, start.size()), start);
  EXPECT_EQ(run.output.substr(run.output.size() - closingQuestion.size()), closingQuestion);
}

TEST(RedirectedSession, AnotherChartAsksEverythingAgainAndListsTheSameSatellites) {
  const testing::RedirectedRun run =
      testing::runRedirected("y\r\nDallas\r\n9\r\nd32\r\n97\r\nxDallas\r\n9\r\nd32\r\n97\r\n ");
  EXPECT_EQ(run.status, 0);
  // One round of questions without the introduction and title, which are sent only before the
  // first round.
  const std::string entry = "Location name: Dallas\r\nMagnetic Deviation? 9\r\n" + formChoice + crlf +
                            "  Latitude: ? 32\r\n" + crlf + " Longitude: ? 97\r\n" + outputChoice + crlf;
  const std::string chart = screenHeading("Dallas", " 32.00", " 97.00") + dallasRows() + closingQuestion;
  // The cleared screen sends nothing, so the second name prompt follows the closing question.
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? y\r\n" + title + entry + chart + entry + chart);
}

// A refused reply repeats its own prompt and keeps the earlier answers, so the name is asked once.
// The comma in "y,n" and the word "nine" are refused plainly, while 1E39 reads as a number but is
// too large, so an Overflow line comes first.
TEST(RedirectedSession, RedoFromStart) {
  const testing::RedirectedRun run =
      testing::runRedirected("y,n\r\ny\r\nDallas\r\nnine\r\n1E39\r\n9\r\nd32\r\n97\r\n ");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, introduction + "Continue (Y/n)? y,n\r\n\r\nRedo from start\r\nContinue (Y/n)? y\r\n" + title +
                            "Location name: Dallas\r\n"
                            "Magnetic Deviation? nine\r\n\r\nRedo from start\r\n"
                            "Magnetic Deviation? 1E39\r\n\r\nOverflow\r\nRedo from start\r\n"
                            "Magnetic Deviation? 9\r\n" +
                            formChoice + crlf + "  Latitude: ? 32\r\n" + crlf + " Longitude: ? 97\r\n" + outputChoice +
                            crlf + screenHeading("Dallas", " 32.00", " 97.00") + dallasRows() + closingQuestion);
}

}  // namespace
}  // namespace tavir::app
