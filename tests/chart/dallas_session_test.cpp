// The whole Dallas session on in-memory devices against its golden record:
// keys typed and the same bytes redirected, the screen at the closing
// question, standard output and the printer, byte for byte.
#include <gtest/gtest.h>

#include "support/golden_session.h"

namespace tavir::testing {
namespace {

TEST(DallasSession, TheProgramRunsTheGoldenSession) {
  const GoldenSession& golden = dallasSession();
  const GoldenSession now = recordDallasSession();
  EXPECT_EQ(now.keys, golden.keys);
  ASSERT_EQ(now.screen.size(), golden.screen.size());
  for (std::size_t row = 0; row < golden.screen.size(); ++row) {
    EXPECT_EQ(now.screen[row], golden.screen[row]) << "screen row " << row + 1;
  }
  EXPECT_EQ(now.standardOutput, golden.standardOutput);
  EXPECT_EQ(now.printer, golden.printer);
}

TEST(DallasSession, TheFileFormKeepsEveryByte) {
  GoldenSession session;
  session.keys = "a\\b\r\n\x01 ";
  session.screen = {"  blanks at both ends  ", "\xB3\x07"};
  session.standardOutput = "one \r\ntwo\r\n\x7F\xFF end ";
  session.printer = "\f\r\n";
  const std::string text = formatGoldenSession(session);
  const GoldenSession back = parseGoldenSession(text);
  EXPECT_EQ(back.keys, session.keys);
  EXPECT_EQ(back.screen, session.screen);
  EXPECT_EQ(back.standardOutput, session.standardOutput);
  EXPECT_EQ(back.printer, session.printer);
  // No line of the file ends in a blank, which an editor might drop.
  EXPECT_EQ(text.find(" \n"), std::string::npos) << text;
}

TEST(DallasSession, AMalformedFileIsRefused) {
  for (const char* text : {"== keys\nk\n== screen\nno bars\n== standard output\no\n== printer\np\n",
                           "== keys\nk\n== screen\n|r|\n== standard output\no\n",
                           "== keys\nbad \\q escape\n== screen\n|r|\n== standard output\no\n== printer\np\n",
                           "stray\n== keys\nk\n== screen\n|r|\n== standard output\no\n== printer\np\n"}) {
    EXPECT_THROW(parseGoldenSession(text), std::runtime_error) << text;
  }
}

}  // namespace
}  // namespace tavir::testing
