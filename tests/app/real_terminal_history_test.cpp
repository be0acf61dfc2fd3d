// The built program in real terminals whose window changes while it runs:
// after each run the terminal's history and screen hold every line the
// program wrote exactly as often as after a run without a change of size
// (no copies of its screens, no cut copies, no stale screens), and every
// line from before the runs once, in order. In tmux, GNU screen (in a tmux
// pane), and under Xvfb in xterm, rxvt-unicode, kitty, alacritty, mlterm
// and VTE, which each move their history in their own way when they grow or
// shrink; and in st, which keeps no history, its screen holds what it
// holds after a run without a change.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/chart_transcripts.h"
#include "support/program_runner.h"
#include "support/tmux_session.h"
#include "support/xterm_session.h"

namespace tavir::app {
namespace {

using testing::TmuxSession;
using testing::XTerminal;
using testing::XtermSession;

// What the test does with a terminal, whichever it is.
class Terminal {
 public:
  explicit Terminal(std::string name) : name_(std::move(name)) {}
  virtual ~Terminal() = default;
  const std::string& name() const { return name_; }
  virtual void type(const std::string& text) = 0;
  virtual void resize(int columns, int rows) = 0;
  // The history and then the screen, oldest first.
  virtual std::vector<std::string> everything() = 0;
  // Whether it keeps a history at all: without one, everything() is the
  // screen.
  virtual bool keepsHistory() const { return true; }
  virtual std::vector<std::string> screen() = 0;

  bool shows(const std::string& text) {
    for (const std::string& row : screen())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  bool waitFor(const std::string& text, bool present = true) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (shows(text) == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
  }

 private:
  std::string name_;
};

class TmuxTerminal final : public Terminal {
 public:
  TmuxTerminal(const std::string& command, int columns, int rows)
      : Terminal("tmux"), session_(command, columns, rows) {}
  void type(const std::string& text) override { session_.sendLiteral(text); }
  void resize(int columns, int rows) override { session_.resize(columns, rows); }
  std::vector<std::string> everything() override { return session_.history(); }
  std::vector<std::string> screen() override { return session_.screen(); }

 private:
  TmuxSession session_;
};

// GNU screen in a tmux pane, which gives it its size: screen keeps its own
// history, written out with its hardcopy -h command.
class ScreenTerminal final : public Terminal {
 public:
  static bool available() {
    int status = -1;
    testing::runShell("command -v screen >/dev/null 2>&1", &status);
    return status == 0 && TmuxSession::available();
  }
  ScreenTerminal(const std::string& command, int columns, int rows)
      : Terminal("GNU screen"),
        folder_(makeFolder()),
        session_("SCREENDIR=" + testing::shellQuoted(folder_ + "/sockets") +
                     " exec screen -c /dev/null -h 10000 -S tavir /bin/sh -c " + testing::shellQuoted(command),
                 columns, rows) {}
  ~ScreenTerminal() override {
    screen("quit");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void type(const std::string& text) override { session_.sendLiteral(text); }
  void resize(int columns, int rows) override { session_.resize(columns, rows); }
  std::vector<std::string> everything() override {
    const std::string copy = folder_ + "/copy";
    const std::string done = folder_ + "/done";
    std::remove(copy.c_str());
    std::remove(done.c_str());
    // -X returns once the command is sent, and screen writes a long history
    // out in pieces: read before it is done, the copy ends early, in the
    // last run's lines. screen takes its commands in turn, so the second
    // copy's file appears only once the first is whole. (A query would wait
    // too, but screen also shows its answer, and holds the window's output
    // back while it does.)
    screen("hardcopy -h " + testing::shellQuoted(copy));
    screen("hardcopy " + testing::shellQuoted(done));
    for (int i = 0; i < 250 && ::access(done.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return testing::linesWithoutTrailingBlanks(testing::readFile(copy));
  }
  std::vector<std::string> screen() override { return session_.screen(); }

 private:
  static std::string makeFolder() {
    std::string pattern = ::testing::TempDir() + "tavir-screen-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    ::mkdir((pattern + "/sockets").c_str(), 0700);
    return pattern;
  }
  void screen(const std::string& command) {
    testing::runShell("SCREENDIR=" + testing::shellQuoted(folder_ + "/sockets") + " screen -S tavir -X " + command +
                      " >/dev/null 2>&1");
  }

  std::string folder_;
  TmuxSession session_;
};

class XTerminalWindow final : public Terminal {
 public:
  XTerminalWindow(const std::string& command, int columns, int rows, XTerminal kind)
      : Terminal(XtermSession::name(kind)), kind_(kind), session_(command, columns, rows, kind) {}
  bool started() const { return session_.started(); }
  void type(const std::string& text) override { session_.type(text); }
  // Without the session's own pause: the test waits for what it needs.
  void resize(int columns, int rows) override { session_.resize(columns, rows); }
  std::vector<std::string> everything() override { return session_.everything(); }
  std::vector<std::string> screen() override { return session_.screen(); }
  bool keepsHistory() const override { return kind_ != XTerminal::st; }

 private:
  XTerminal kind_;
  XtermSession session_;
};

// One change of the window: to columns x rows.
struct Size {
  int columns;
  int rows;
};

// One run of the program: the window changes made while a reply is being
// typed, those made with the chart shown, and whether they come all at once
// (a drag), not one by one.
struct Run {
  const char* name;
  std::vector<Size> inReply;
  std::vector<Size> atChart;
  bool drag = false;
  // The terminals where the run is known to leave other lines: their
  // differences are told, not failed.
  std::vector<std::string> differsIn = {};
};

const std::vector<Size> fullRun = {{80, 48}, {80, 20}, {80, 15}, {80, 14}, {60, 24}, {80, 24}};

const std::vector<Run>& runs() {
  static const std::vector<Run> all = {
      {"without a change", {}, {}},
      {"24 to 20 rows", {}, {{80, 20}}},
      {"24 to 48 rows", {}, {{80, 48}}},
      {"48 rows and back", {}, {{80, 48}, {80, 24}}},
      {"14 rows (the notice) and back", {}, {{80, 14}, {80, 24}}},
      {"60 columns (the notice) and back", {}, {{60, 24}, {80, 24}}},
      {"the full run, in a reply and at the chart", fullRun, fullRun},
      {"a drag through ten sizes in half a second",
       {},
       {{80, 30}, {80, 36}, {80, 42}, {80, 48}, {80, 40}, {80, 32}, {80, 26}, {80, 20}, {80, 17}, {80, 24}},
       true},
  };
  return all;
}

// The shell's part: 30 numbered lines, then each run, with a line that
// tells that it has ended.
std::string script() {
  std::string text = "seq -f 'numbered line %g' 30; echo '$ tavir'; for run in";
  for (std::size_t i = 1; i <= runs().size(); ++i) text += " " + std::to_string(i);
  return text + "; do " TAVIR_BINARY "; echo \"ended $run\"; sleep 1; done; sleep 600";
}

bool fromTheShell(const std::string& line) {
  return line.empty() || line.rfind("numbered line ", 0) == 0 || line == "$ tavir" || line.rfind("ended ", 0) == 0;
}

std::map<std::string, int> programLines(const std::vector<std::string>& rows) {
  std::map<std::string, int> counts;
  for (const std::string& row : rows)
    if (!fromTheShell(row)) ++counts[row];
  return counts;
}

// Makes the window changes, each followed by its repaint unless they are a
// drag; and waits for the screen of the last.
void change(Terminal& terminal, const std::vector<Size>& sizes, bool drag, const std::string& shown) {
  for (const Size& size : sizes) {
    terminal.resize(size.columns, size.rows);
    std::this_thread::sleep_for(std::chrono::milliseconds(drag ? 40 : 400));
  }
  if (!sizes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Braced: GoogleTest's macros are an if-else of their own.
  if (!sizes.empty() && sizes.back().columns >= 80 && sizes.back().rows >= 15) {
    EXPECT_TRUE(terminal.waitFor(shown));
  }
}

// What a run added against what the first run, without a change, added.
std::string differences(const std::map<std::string, int>& once, const std::map<std::string, int>& before,
                        const std::map<std::string, int>& after) {
  auto countIn = [](const std::map<std::string, int>& counts, const std::string& line) {
    const auto found = counts.find(line);
    return found == counts.end() ? 0 : found->second;
  };
  std::ostringstream wrong;
  for (const auto& [line, count] : after) {
    const int added = count - countIn(before, line);
    if (added != countIn(once, line))
      wrong << added << " times, not " << countIn(once, line) << ": \"" << line << "\"\n";
  }
  for (const auto& [line, count] : once)
    if (after.find(line) == after.end()) wrong << "0 times, not " << count << ": \"" << line << "\"\n";
  return wrong.str();
}

// The screen's program lines once it has stopped changing: a terminal
// without a history is read as it shows the repaint, not as it draws it.
std::map<std::string, int> settledScreen(Terminal& terminal) {
  std::vector<std::string> rows = terminal.screen();
  for (int i = 0; i < 15; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<std::string> now = terminal.screen();
    if (now == rows) break;
    rows = std::move(now);
  }
  return programLines(rows);
}

// What a run showed: its screens after the changes in the reply and at the
// chart, read only where asked for, and everything once it has ended.
struct Seen {
  std::map<std::string, int> inReply;
  std::map<std::string, int> atChart;
  std::map<std::string, int> everything;
};

// Plays run `i` (from 0) into `seen`; the one before it has ended. A wait
// that fails is fatal: the runs after it would play at the wrong time.
void play(Terminal& terminal, std::size_t i, bool readScreens, Seen& seen) {
  const Run& run = runs()[i];
  if (i > 0) {
    ASSERT_TRUE(terminal.waitFor("ended " + std::to_string(i), false));
  }
  ASSERT_TRUE(terminal.waitFor("Continue (Y/n)?"));
  terminal.type("y\r");
  ASSERT_TRUE(terminal.waitFor("Location name:"));
  terminal.type("Dal");
  ASSERT_TRUE(terminal.waitFor("Location name: Dal"));
  change(terminal, run.inReply, run.drag, "Location name: Dal");
  if (readScreens) seen.inReply = settledScreen(terminal);
  terminal.type("las\r9\rd32\r97\rs");
  ASSERT_TRUE(terminal.waitFor(testing::closingQuestion()));
  change(terminal, run.atChart, run.drag, testing::closingQuestion());
  if (readScreens) seen.atChart = settledScreen(terminal);
  terminal.type(" ");
  ASSERT_TRUE(terminal.waitFor("ended " + std::to_string(i + 1)));
  seen.everything = programLines(terminal.everything());
  // The next run starts in a window of the usual size again.
  if (!run.atChart.empty() && (run.atChart.back().columns != 80 || run.atChart.back().rows != 24))
    terminal.resize(80, 24);
}

void expectEachLineAsOftenAsWithoutAChange(Terminal& terminal) {
  std::map<std::string, int> once;
  std::map<std::string, int> before;
  for (std::size_t i = 0; i < runs().size(); ++i) {
    const Run& run = runs()[i];
    SCOPED_TRACE(run.name);
    Seen seen;
    play(terminal, i, false, seen);
    if (::testing::Test::HasFatalFailure()) return;
    std::map<std::string, int> after = std::move(seen.everything);
    if (i == 0) {
      once = after;
      // A reader that read nothing would pass every run.
      ASSERT_FALSE(once.empty()) << "no line of the program's was read back";
    }
    const std::string different = differences(once, before, after);
    if (std::find(run.differsIn.begin(), run.differsIn.end(), terminal.name()) == run.differsIn.end()) {
      EXPECT_EQ(different, "");
    } else if (!different.empty()) {
      std::cerr << terminal.name() << ", " << run.name << ", known to differ:\n" << different;
    }
    before = std::move(after);
  }
  // Every line from before the runs is there once, in order.
  std::vector<std::string> kept;
  for (const std::string& row : terminal.everything())
    if (row.rfind("numbered line ", 0) == 0 || row == "$ tavir") kept.push_back(row);
  std::vector<std::string> expected;
  for (int n = 1; n <= 30; ++n) expected.push_back("numbered line " + std::to_string(n));
  expected.emplace_back("$ tavir");
  EXPECT_EQ(kept, expected);
}

// The lines a screen shows more often than the one without a change: copies
// and stale rows.
std::string extra(const std::map<std::string, int>& once, const std::map<std::string, int>& shown) {
  std::ostringstream wrong;
  for (const auto& [line, count] : shown) {
    const auto found = once.find(line);
    const int expected = found == once.end() ? 0 : found->second;
    if (count > expected) wrong << count << " times, not " << expected << ": \"" << line << "\"\n";
  }
  return wrong.str();
}

bool endsWithFewerRows(const std::vector<Size>& sizes) { return !sizes.empty() && sizes.back().rows < 24; }

// A terminal without a history: after the changes in a reply and at the
// chart its screen shows each program line as often as without a change.
// The top rows it dropped on a shrink come back when it grows again; where
// the window ends with fewer rows they cannot all be shown: the screen
// then shows no line more often.
void expectEachScreenAsWithoutAChange(Terminal& terminal) {
  Seen once;
  for (std::size_t i = 0; i < runs().size(); ++i) {
    const Run& run = runs()[i];
    SCOPED_TRACE(run.name);
    Seen seen;
    play(terminal, i, true, seen);
    if (::testing::Test::HasFatalFailure()) return;
    if (i == 0) {
      once = seen;
      ASSERT_FALSE(once.inReply.empty() || once.atChart.empty()) << "no line of the program's was read back";
    }
    EXPECT_EQ(endsWithFewerRows(run.inReply) ? extra(once.inReply, seen.inReply)
                                             : differences(once.inReply, {}, seen.inReply),
              "")
        << "in the reply";
    EXPECT_EQ(endsWithFewerRows(run.atChart) ? extra(once.atChart, seen.atChart)
                                             : differences(once.atChart, {}, seen.atChart),
              "")
        << "at the chart";
  }
}

TEST(RealTerminalHistoryTmux, EachLineAsOftenAsWithoutAChangeOfSize) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxTerminal terminal(script(), 80, 24);
  expectEachLineAsOftenAsWithoutAChange(terminal);
}

TEST(RealTerminalHistoryScreen, EachLineAsOftenAsWithoutAChangeOfSize) {
  if (!ScreenTerminal::available()) GTEST_SKIP() << "GNU screen or tmux is not installed";
  ScreenTerminal terminal(script(), 80, 24);
  expectEachLineAsOftenAsWithoutAChange(terminal);
}

class RealTerminalHistory : public ::testing::TestWithParam<XTerminal> {};

TEST_P(RealTerminalHistory, EachLineAsOftenAsWithoutAChangeOfSize) {
  if (!XtermSession::available(GetParam()))
    GTEST_SKIP() << "Xvfb, xdotool or " << XtermSession::name(GetParam()) << " is not installed";
  XTerminalWindow terminal(script(), 80, 24, GetParam());
  ASSERT_TRUE(terminal.started());
  if (terminal.keepsHistory()) {
    expectEachLineAsOftenAsWithoutAChange(terminal);
  } else {
    expectEachScreenAsWithoutAChange(terminal);
  }
}

INSTANTIATE_TEST_SUITE_P(X, RealTerminalHistory,
                         ::testing::Values(XTerminal::xterm, XTerminal::urxvt, XTerminal::kitty, XTerminal::alacritty,
                                           XTerminal::mlterm, XTerminal::st, XTerminal::vte),
                         [](const auto& info) {
                           std::string name = XtermSession::name(info.param);
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace tavir::app
