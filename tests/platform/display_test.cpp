#include "platform/display.h"

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

TEST(Display, ScrollMovesOnlyTheGivenRowsAndBlanksTheLast) {
  Display display(4, 3);
  display.putCells(1, 1, "aaaa", 7);
  display.putCells(2, 1, "bbbb", 7);
  display.putCells(3, 1, "cccc", 7);
  display.scrollUp(1, 2, 7);
  EXPECT_EQ(display.rowText(1), "bbbb");
  EXPECT_EQ(display.rowText(2), "    ");
  EXPECT_EQ(display.rowText(3), "cccc");
}

TEST(Display, CellsPastTheLastColumnAreDropped) {
  Display display(4, 2);
  display.putCells(1, 3, "xyz", 7);
  EXPECT_EQ(display.rowText(1), "  xy");
  EXPECT_EQ(display.rowText(2), "    ");
}

}  // namespace
}  // namespace tavir::platform
