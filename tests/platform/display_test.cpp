/*
 * Checks the in-memory display grid: writing and scrolling cells, changing the height, and what a
 * sink is told about a clear. The resize tests are tables that start from the same five rows, "a",
 * "b", "c", a blank and "k", apply a change, and compare rows and cursor. Row 5 plays the part of
 * a fixed last row, and the rows above it form the text view. Rows dropped from the top are lost
 * unless keeping them was switched on beforehand, and they return only through a separate call
 * after the resize.
 */
#include "platform/display.h"

#include <optional>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavir::platform {
namespace {

TEST(Display, ScrollMovesOnlyTheGivenRowsAndBlanksTheLast) {
  Display display(4, 3);
  display.putCells(1, 1, "aaaa", 7);
  display.putCells(2, 1, "bbbb", 7);
  display.putCells(3, 1, "cccc", 7);
  // Only rows 1 and 2 take part: "bbbb" moves up over "aaaa", row 2 turns blank, and "cccc"
  // outside the range stays.
  display.scrollUp(1, 2, 7);
  EXPECT_EQ(display.rowText(1), "bbbb");
  EXPECT_EQ(display.rowText(2), "    ");
  EXPECT_EQ(display.rowText(3), "cccc");
}

TEST(Display, CellsPastTheLastColumnAreDropped) {
  Display display(4, 2);
  // "x" and "y" fill columns 3 and 4; "z" must not wrap into row 2.
  display.putCells(1, 3, "xyz", 7);
  EXPECT_EQ(display.rowText(1), "  xy");
  EXPECT_EQ(display.rowText(2), "    ");
}

// Rows as text, trailing blanks dropped.
std::vector<std::string> rowsOf(const Display& display) {
  std::vector<std::string> rows;
  for (int row = 1; row <= display.height(); ++row) {
    std::string text = display.rowText(row);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

TEST(Display, AResizeKeepsTheLastRowLastAndTheCursorsRowInView) {
  const struct {
    const char* name;
    int cursorRow;
    int height;
    std::vector<std::string> rows;
    int cursorRowAfter;
    // Rows the terminal moved: negative is up, positive is down, and empty means it told nothing.
    // The cursor's row limits the move: with the cursor on row 3, a shift of -4 acts as -2 and
    // puts it on row 1. At height 5 the view ends at row 4, so a shift of 3 acts as 1.
    std::optional<int> shift = std::nullopt;
  } cases[] = {
      // Five rows: a, b, c in the text view (rows 1 to 3 of 4), the cursor
      // on row 3 or 2, "k" on the last row.
      {"grown: blank rows come in below", 3, 7, {"a", "b", "c", "", "", "", "k"}, 3},
      {"shrunk: the blank row below goes first", 3, 4, {"a", "b", "c", "k"}, 3},
      {"shrunk more: then the top rows", 3, 3, {"b", "c", "k"}, 2},
      {"down to two rows", 3, 2, {"c", "k"}, 1},
      // Something written below the cursor stays only while the cursor does.
      {"shrunk, cursor above the newest output", 2, 3, {"b", "c", "k"}, 1},
      {"shrunk, the cursor's row kept first", 2, 2, {"b", "k"}, 1},
      {"cursor on the last row: it stays there", 5, 3, {"b", "c", "k"}, 3},
      // The terminal told how it moved its rows: up into its history, or
      // down for lines it pulled out of it.
      {"shrunk, the top row gone above", 3, 4, {"b", "c", "", "k"}, 2, -1},
      {"shrunk, nothing gone above: the bottom goes", 3, 4, {"a", "b", "c", "k"}, 3, 0},
      {"the same height, two rows gone above", 3, 5, {"c", "", "", "", "k"}, 1, -2},
      {"never the cursor's row", 3, 5, {"c", "", "", "", "k"}, 1, -4},
      {"the cursor's row kept in view all the same", 3, 3, {"b", "c", "k"}, 2, 0},
      {"grown, two rows pulled in above", 3, 7, {"", "", "a", "b", "c", "", "k"}, 5, 2},
      {"pulled in above, as far as the cursor stays in view", 3, 5, {"", "a", "b", "c", "k"}, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Display display(4, 5);
    display.putCells(1, 1, "a", 7);
    display.putCells(2, 1, "b", 7);
    display.putCells(3, 1, "c", 7);
    display.putCells(5, 1, "k", 7);
    // Column 2 rather than 1, so that a resize which reset the column would be noticed.
    display.setCursor(c.cursorRow, 2);
    display.resize(c.height, c.shift);
    EXPECT_EQ(display.height(), c.height);
    EXPECT_EQ(rowsOf(display), c.rows);
    EXPECT_EQ(display.cursorRow(), c.cursorRowAfter);
    EXPECT_EQ(display.cursorColumn(), 2);
  }
}

// For a terminal without a history: rows a resize dropped from the top come
// back when it has room for them again, in their order above the rest.
TEST(Display, RowsDroppedFromTheTopComeBackWhenThereIsRoom) {
  const struct {
    const char* name;
    // Whether keepRowsDroppedAbove is called before anything is written.
    bool kept;
    std::function<void(Display&)> changes;
    int broughtBack;
    std::vector<std::string> rows;
    int cursorRowAfter;
  } cases[] = {
      {"shrunk and grown back", true, [](Display& d) { d.resize(3), d.resize(5); }, 1, {"a", "b", "c", "", "k"}, 3},
      {"not kept unless asked", false, [](Display& d) { d.resize(3), d.resize(5); }, 0, {"b", "c", "", "", "k"}, 2},
      // The terminal slid its rows up at the same height (under the notice).
      {"gone above at the same height", true, [](Display& d) { d.resize(5, -2); }, 2, {"a", "b", "c", "", "k"}, 3},
      {"only as far as the rows below are free",
       true,
       [](Display& d) {
         // Sliding up by two drops "a" and "b" and leaves "c" on row 1. With "z" on row 3 only row
         // 4 is free below it, so one row returns: "b", the one dropped last and so nearest to
         // "c".
         d.resize(5, -2);
         d.putCells(3, 1, "z", 7);
       },
       1,
       {"b", "c", "", "z", "k"},
       2},
      {"a scroll of the top row moves them up",
       true,
       [](Display& d) {
         // The resize drops "a" and leaves "b", "c", "k"; the scroll then pushes "b" out of the
         // top. One row stays kept, now "b" in place of "a", so only one returns although two rows
         // are free.
         d.resize(3);
         d.scrollUp(1, 2, 7);
         d.putCells(2, 1, "d", 7);
         d.setCursor(2, 2);
         d.resize(5);
       },
       1,
       {"b", "c", "d", "", "k"},
       3},
      {"a scroll keeps nothing that no resize dropped",
       true,
       [](Display& d) {
         // Growing drops nothing, so no row is kept when the scroll pushes "a" out, and "a" is
         // gone for good.
         d.resize(7);
         d.scrollUp(1, 6, 7);
       },
       0,
       {"b", "c", "", "", "", "", "k"},
       3},
      {"a blank from the top forgets them",
       true,
       [](Display& d) {
         d.resize(3);
         d.blankRows(1, 1, 7);
         d.resize(5);
       },
       0,
       {"", "c", "", "", "k"},
       2},
      {"so does a clear",
       true,
       [](Display& d) {
         d.resize(3);
         d.clearRowsIntoHistory(2, 7);
         d.resize(5);
       },
       0,
       {"", "", "", "", "k"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Display display(4, 5);
    // Must come before the changes, since rows dropped earlier would not be kept.
    if (c.kept) display.keepRowsDroppedAbove();
    display.putCells(1, 1, "a", 7);
    display.putCells(2, 1, "b", 7);
    display.putCells(3, 1, "c", 7);
    display.putCells(5, 1, "k", 7);
    display.setCursor(3, 2);
    c.changes(display);
    // Growing alone leaves the kept rows out; this call puts them back and moves the cursor down
    // by the same count. The rows must therefore be compared after it.
    EXPECT_EQ(display.bringBackRowsAbove(), c.broughtBack);
    EXPECT_EQ(rowsOf(display), c.rows);
    EXPECT_EQ(display.cursorRow(), c.cursorRowAfter);
    // Brought back once only.
    EXPECT_EQ(display.bringBackRowsAbove(), 0);
  }
}

// Records the two kinds of clearing calls in the order they arrive and ignores the other display
// events.
class ClearRecorder final : public DisplaySink {
 public:
  void cellsChanged(int, int, std::string_view, std::uint8_t) override {}
  void rowsScrolledUp(int, int, std::uint8_t) override {}
  // The -1 marks a plain blanking, which a count of used rows cannot be, so the two kinds of call
  // stay distinct in the list.
  void rowsBlanked(int top, int bottom, std::uint8_t) override { calls.push_back({top, bottom, -1}); }
  void rowsClearedIntoHistory(int bottom, int usedRows, std::uint8_t) override {
    calls.push_back({1, bottom, usedRows});
  }
  void bell() override {}
  void flush() override {}
  struct Call {
    int top;
    int bottom;
    int usedRows;
    // Lets EXPECT_EQ compare whole lists of calls.
    friend bool operator==(const Call&, const Call&) = default;
  };
  std::vector<Call> calls;
};

TEST(Display, AClearIntoHistoryTellsHowManyRowsHeldSomething) {
  // Declared before the display, which is given its address, so that the sink is destroyed after
  // it.
  ClearRecorder sink;
  Display display(4, 6, &sink);
  display.clearRowsIntoHistory(5, 7);  // nothing written yet
  display.putCells(3, 2, "x", 7);
  display.putCells(6, 1, "k", 7);  // the last row is not cleared
  display.clearRowsIntoHistory(5, 7);
  // The count reaches down to the lowest row holding something: "x" on row 3 gives 3 although rows
  // 1 and 2 are blank. "k" on row 6 lies below the cleared range and does not count.
  EXPECT_EQ(sink.calls, (std::vector<ClearRecorder::Call>{{1, 5, 0}, {1, 5, 3}}));
  EXPECT_EQ(rowsOf(display), (std::vector<std::string>{"", "", "", "", "", "k"}));
}

}  // namespace
}  // namespace tavir::platform
