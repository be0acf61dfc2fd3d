/*
 * Checks two judgements about a terminal, each against a table of cases: whether it wraps its rows
 * anew when narrowed, and whether it keeps no history. The first rests on the numbers the terminal
 * answered alone, the second on a missing answer together with the TERM name. In both tables, a
 * terminal that is not recognised gives false.
 */
#include "platform/rewrapping_terminals.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavir::platform {
namespace {

TEST(RewrappingTerminals, TheKnownAnswersTellWhoWrapsAnewAndAnythingElseCuts) {
  const struct {
    const char* terminal;
    // The first number does not settle it: 1 with 4000 rewraps but 1 with 10 does not, and 0 with
    // 1700 does but 0 with 136 does not.
    std::vector<int> answer;
    bool rewraps;
  } cases[] = {
      // As the terminals answered, under Xvfb and in tmux.
      {"tmux 3.3a", {84, 0, 0}, true},
      {"GNU screen 4.9", {83, 40900, 0}, true},
      {"rxvt-unicode 9.30", {85, 95, 0}, true},
      {"kitty 0.26.5", {1, 4000, 26}, true},
      {"alacritty 0.11", {0, 1700, 1}, true},
      {"xterm 379", {41, 379, 0}, false},
      {"mlterm 3.9", {24, 279, 0}, false},
      // VTE's answer, as it is built to give it (kind 65, a VT525).
      {"VTE 0.70.6", {65, 7006, 1}, true},
      {"a VT220 of another make", {1, 10, 0}, false},
      {"a VT100 of another make", {0, 136, 0}, false},
      {"an unknown kind", {99, 1, 0}, false},
      {"an empty answer", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    EXPECT_EQ(rewrapsOnNarrowing(c.answer), c.rewraps);
  }
}

TEST(RewrappingTerminals, OnlyStThatAnswersNothingIsTakenToKeepNoHistory) {
  const struct {
    const char* terminal;
    // No value stands for silence. Silence is not enough without the name, nor the name without
    // silence.
    std::optional<std::vector<int>> answer;
    // A name counts when it is "st" whole or goes on with a dash, so "stterm" does not.
    const char* term;
    bool noHistory;
  } cases[] = {
      // st 0.9 ignores the request; its TERM is its own.
      {"st", std::nullopt, "st-256color", true},
      {"st, the plain entry", std::nullopt, "st", true},
      {"st, another entry of its own", std::nullopt, "st-mono", true},
      {"a terminal named st that answers", std::vector<int>{41, 379, 0}, "st-256color", false},
      {"xterm", std::vector<int>{41, 379, 0}, "xterm-256color", false},
      {"silent, of another name", std::nullopt, "xterm", false},
      {"silent, a name that only starts alike", std::nullopt, "stterm", false},
      {"silent, no name", std::nullopt, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.terminal);
    EXPECT_EQ(keepsNoHistory(c.answer, c.term), c.noHistory);
  }
}

}  // namespace
}  // namespace tavir::platform
