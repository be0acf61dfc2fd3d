/*
 * Runs editLine on an emulated console and compares the reply it returns with what the screen, the
 * bell, the cursor and standard output show afterwards. Input is queued before the call, either as
 * keys through script or directly, or as bytes fed to a redirected stream, because editLine reads
 * on until Enter, a break or the end of the input. The fixture holds the state that editLine and
 * printText share, so a prompt printed first decides where the reply starts, and a second editLine
 * on the same fixture goes on with the screen as the first left it. Rows and columns count from 1.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/output_statement.h"
#include "console/screen_services.h"
#include "support/console_fixture.h"

namespace tavir::console {
namespace {

using platform::KeyEvent;
namespace scan = platform::scan;
using testing::ConsoleFixture;

constexpr KeyEvent enter = KeyEvent::character(13);
constexpr KeyEvent backspace = KeyEvent::character(8);
constexpr KeyEvent tab = KeyEvent::character(9);
constexpr KeyEvent left = KeyEvent::extended(scan::left);
constexpr KeyEvent right = KeyEvent::extended(scan::right);
constexpr KeyEvent home = KeyEvent::extended(scan::home);
constexpr KeyEvent end = KeyEvent::extended(scan::end);
constexpr KeyEvent insert = KeyEvent::extended(scan::insert);
constexpr KeyEvent del = KeyEvent::extended(scan::del);
constexpr KeyEvent ctrlLeft = KeyEvent::extended(scan::ctrlLeft);
constexpr KeyEvent ctrlRight = KeyEvent::extended(scan::ctrlRight);
constexpr KeyEvent ctrlEnd = KeyEvent::extended(scan::ctrlEnd);

// A step is read in a fixed order of precedence: idle first, then typed, then key. A step with
// text therefore ignores its key, and typed("") would press a default KeyEvent rather than do
// nothing.
struct Step {
  std::string typed;  // typed characters, or
  KeyEvent key{};     // one key when typed is empty
  bool idle = false;  // or a pause of the user's
};
Step typed(std::string text) { return Step{std::move(text)}; }
Step key(KeyEvent k) { return Step{"", k}; }
Step idle() { return Step{"", {}, true}; }

// Only fills the key queue; nothing is edited until editLine is called. Steps keep their order,
// and a second call appends behind the keys already queued.
void script(ConsoleFixture& f, std::initializer_list<Step> steps) {
  for (const Step& s : steps) {
    // The pause has to be tested first: idle() leaves typed empty as well, so the next branch
    // would take it for a key press.
    if (s.idle) f.devices().keys().pause();
    else if (s.typed.empty()) f.devices().keys().press(s.key);
    else f.devices().keys().type(s.typed);
  }
}

// Replies start in overwrite mode, so "abcd", Left twice and "X" replaces the c at index 2 and
// gives "abXd". Tab moves on to the next multiple of 8: from index 3 it adds 5 blanks, from index
// 8 a full 8.
TEST(LineEditor, EditingKeys) {
  struct Case {
    const char* what;
    std::initializer_list<Step> steps;
    std::string reply;
    int bells;
  };
  // The steps members only refer to arrays made by the braces here. Those arrays live as long as
  // cases does, so a Case copied out of this function would be left with dangling steps.
  const Case cases[] = {
      {"overwrite", {typed("abcd"), key(left), key(left), typed("X"), key(enter)}, "abXd", 0},
      {"overwrite past the end lengthens", {typed("ab"), key(left), typed("XYZ"), key(enter)}, "aXYZ", 0},
      {"insert", {typed("abcd"), key(left), key(left), key(insert), typed("XY"), key(enter)}, "abXYcd", 0},
      {"a cursor move ends insert mode",
       {typed("abcd"), key(insert), key(left), key(left), typed("X"), key(enter)},
       "abXd",
       0},
      {"backspace keeps insert mode",
       {typed("abcd"), key(left), key(insert), key(backspace), typed("XY"), key(enter)},
       "abXYd",
       0},
      {"delete keeps insert mode",
       {typed("abcd"), key(home), key(insert), key(del), typed("XY"), key(enter)},
       "XYbcd",
       0},
      {"tab keeps insert mode",
       {typed("abcd"), key(home), key(insert), key(tab), typed("X"), key(enter)},
       "        Xabcd",
       0},
      {"word left",
       {typed("one two  three"), key(ctrlLeft), key(insert), typed("_"), key(enter)},
       "one two  _three",
       0},
      {"word left twice",
       {typed("one two  three"), key(ctrlLeft), key(ctrlLeft), key(insert), typed("_"), key(enter)},
       "one _two  three",
       0},
      {"word right",
       {typed("one two  three"), key(home), key(ctrlRight), key(insert), typed("_"), key(enter)},
       "one _two  three",
       0},
      {"word right at the end stays", {typed("ab"), key(ctrlRight), typed("c"), key(enter)}, "abc", 0},
      {"word left at the start stays", {typed("ab"), key(home), key(ctrlLeft), typed("X"), key(enter)}, "Xb", 0},
      {"tab at index 3", {typed("abc"), key(tab), key(enter)}, "abc     ", 0},
      {"tab at index 8", {typed("abcdefgh"), key(tab), key(enter)}, "abcdefgh        ", 0},
      {"backspace at index 0 deletes the first character",
       {typed("abc"), key(home), key(backspace), key(enter)},
       "bc",
       0},
      {"backspace in an empty reply", {key(backspace), key(enter)}, "", 0},
      {"delete at the end does nothing", {typed("abc"), key(del), key(enter)}, "abc", 0},
      {"right at the end adds a blank", {typed("ab"), key(right), key(enter)}, "ab ", 0},
      {"left at index 0 is silent", {typed("a"), key(home), key(left), key(enter)}, "a", 0},
      {"home then enter returns the whole reply", {typed("abc"), key(home), key(enter)}, "abc", 0},
      {"erase to end", {typed("abcdef"), key(left), key(left), key(ctrlEnd), key(enter)}, "abcd", 0},
      {"Ctrl-E erases to end",
       {typed("abcdef"), key(home), key(right), key(KeyEvent::character(5)), key(enter)},
       "a",
       0},
      {"Esc erases the line", {typed("abc"), key(KeyEvent::character(27)), typed("x"), key(enter)}, "x", 0},
      {"Ctrl-U erases the line", {typed("abc"), key(KeyEvent::character(21)), key(enter)}, "", 0},
      {"Ctrl-K and Ctrl-N",
       {typed("bc"), key(KeyEvent::character(11)), key(insert), typed("a"), key(KeyEvent::character(14)), typed("d"),
        key(enter)},
       "abcd",
       0},
      {"Ctrl-J does nothing", {typed("a"), key(KeyEvent::character(10)), typed("b"), key(enter)}, "ab", 0},
      {"control codes that type",
       {typed("\x01\x04\x0f\x10\x11\x13\x16\x1a"), key(enter)},
       "\x01\x04\x0f\x10\x11\x13\x16\x1a",
       0},
      {"F1 and F12 are silent",
       {typed("a"), key(KeyEvent::extended(scan::f1)), key(KeyEvent::extended(scan::f12)), key(enter)},
       "a",
       0},
      {"up, page up and unknown keys beep",
       {typed("a"), key(KeyEvent::extended(scan::up)), key(KeyEvent::extended(scan::pageUp)),
        key(KeyEvent::extended(scan::unknownSequence)), key(enter)},
       "a",
       3},
      {"Ctrl-G and Ctrl-L beep", {key(KeyEvent::character(7)), key(KeyEvent::character(12)), key(enter)}, "", 2},
  };
  // A new fixture for each case starts with an empty screen, insert mode off and no bells counted,
  // so the cases don't depend on their order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleFixture f;
    script(f, c.steps);
    EXPECT_EQ(editLine(f.console()), c.reply);
    EXPECT_EQ(f.devices().display().bellCount(), c.bells);
  }
}

// The limit is 255 characters. A character refused at the limit leaves the reply as it was and
// still editable.
TEST(LineEditor, The256thCharacterIsRefusedWithOneBeep) {
  ConsoleFixture f;
  f.devices().keys().type(std::string(255, 'a'));
  // The pause lets the last, shorter group in: 255 is 15 groups of 16 and 15 more. Without it the
  // "b" would complete a sixteenth group, which would be refused whole and leave 240 characters.
  f.devices().keys().pause();
  f.devices().keys().type("b");
  f.devices().keys().pause();
  // Deleting one character brings the length down to 254, so the "c" fits again and no second bell
  // sounds.
  f.devices().keys().press(backspace);
  f.devices().keys().type("c");
  f.devices().keys().press(enter);
  EXPECT_EQ(editLine(f.console()), std::string(254, 'a') + "c");
  EXPECT_EQ(f.devices().display().bellCount(), 1);
}

TEST(LineEditor, AGroupOf16ThatWouldOverflowIsRefusedWhole) {
  ConsoleFixture f;
  // Typed ahead, the characters go in by sixteens: 240 fit, the next 16 would not.
  f.devices().keys().type(std::string(256, 'a'));
  f.devices().keys().press(enter);
  EXPECT_EQ(editLine(f.console()), std::string(240, 'a'));
  // The bell sounds once for the refused group, not once for each of its 16 characters.
  EXPECT_EQ(f.devices().display().bellCount(), 1);
}

TEST(LineEditor, EditsInPlaceOnTheScreen) {
  ConsoleFixture f;
  printText(f.console().statement, "Name: ", ItemEnding::stayOnLine);
  // Delete at the start turns "abcdef" into "bcdef", and Backspace at the end makes it "bcde". The
  // row must then show no remains of the longer text.
  script(f, {typed("abcdef"), idle(), key(home), key(del), key(end), key(backspace), idle(), key(enter)});
  EXPECT_EQ(editLine(f.console()), "bcde");
  EXPECT_EQ(f.row(1), "Name: bcde");
  EXPECT_EQ(f.cursorRow(), 1);
  // The prompt takes columns 1 to 6, the four characters of the reply 7 to 10, so the cursor rests
  // on column 11.
  EXPECT_EQ(f.cursorColumn(), 11);
}

// The prompt fills all 80 columns of row 1, so the first cell of the reply is column 1 of row 2.
TEST(LineEditor, APromptEndingInTheLastColumnStartsTheReplyOnTheNextRow) {
  ConsoleFixture f;
  printText(f.console().statement, std::string(80, 'p'), ItemEnding::stayOnLine);
  script(f, {typed("xy"), key(enter)});
  EXPECT_EQ(editLine(f.console()), "xy");
  EXPECT_EQ(f.row(1), std::string(80, 'p'));
  EXPECT_EQ(f.row(2), "xy");
}

TEST(LineEditor, AWrappedReplyAcceptedOnItsFirstRowEndsThere) {
  ConsoleFixture f;
  printText(f.console().statement, "Reply? ", ItemEnding::stayOnLine);
  // The 7 characters of the prompt leave 73 cells on row 1, so 27 of the 100 characters wrap onto
  // row 2. Home then puts the cursor back on column 8 of row 1, and Enter leaves it there.
  script(f, {typed(std::string(100, 'r')), key(home), key(enter)});
  EXPECT_EQ(editLine(f.console()), std::string(100, 'r'));
  EXPECT_EQ(f.cursorRow(), 1);
  EXPECT_EQ(f.cursorColumn(), 8);
  printText(f.console().statement, "", ItemEnding::endLine);
  printText(f.console().statement, "next", ItemEnding::endLine);
  // Ending the line from row 1 leads to row 2, which still holds the wrapped part of the reply.
  // "next" overwrites 4 of its 27 characters and 23 remain.
  EXPECT_EQ(f.row(2), "next" + std::string(23, 'r'));
}

TEST(LineEditor, AFullRowShowsTheCursorAtTheStartOfTheNextRow) {
  ConsoleFixture f;
  // The prompt's 70 characters and the reply's 10 fill row 1 exactly, which leaves no cell on that
  // row for the cursor.
  printText(f.console().statement, std::string(70, 'p'), ItemEnding::stayOnLine);
  script(f, {typed("0123456789"), idle(), key(enter)});
  EXPECT_EQ(editLine(f.console()), "0123456789");
  // Enter puts the cursor back where it stood: column 1 of the next row.
  EXPECT_EQ(f.cursorRow(), 2);
  EXPECT_EQ(f.cursorColumn(), 1);
  EXPECT_EQ(f.row(2), "");
}

// Records the cursor each time the display shows it, and counts every change.
class ShownCursors : public platform::DisplaySink {
 public:
  void cellsChanged(int, int, std::string_view, std::uint8_t) override { ++changes; }
  void rowsScrolledUp(int, int, std::uint8_t) override { ++changes; }
  void rowsBlanked(int, int, std::uint8_t) override { ++changes; }
  void cursorChanged(int, int column, bool visible, platform::CursorShape shape) override {
    // Hidden cursor changes count here too, though they add nothing to shown. A test that expects
    // no changes thus also rules out moves of an invisible cursor.
    ++changes;
    if (visible) shown.push_back({column, shape});
  }
  void bell() override { ++changes; }
  // A flush is not counted, so a count of 0 still allows flushes.
  void flush() override {}
  std::vector<std::pair<int, platform::CursorShape>> shown;
  int changes = 0;
};

TEST(LineEditor, TheCursorIsABlockInInsertModeAndAnUnderlineOtherwise) {
  // Declared before the fixture, which is given its address, so that it is destroyed after it.
  ShownCursors cursors;
  ConsoleFixture f({.sink = &cursors});
  script(f, {typed("a"), idle(), key(insert), typed("b"), idle(), key(left), key(enter)});
  EXPECT_EQ(editLine(f.console()), "ab");
  using platform::CursorShape;
  // In order: the empty reply, after "a", after Insert, after "b" and after Left. Insert changes
  // the shape without moving the cursor, and Left ends insert mode, which brings the underline
  // back.
  const std::vector<std::pair<int, CursorShape>> expected = {{1, CursorShape::underline},
                                                             {2, CursorShape::underline},
                                                             {2, CursorShape::block},
                                                             {3, CursorShape::block},
                                                             {2, CursorShape::underline}};
  EXPECT_EQ(cursors.shown, expected);
  // Once the reply is accepted the cursor is hidden again.
  EXPECT_FALSE(f.devices().display().cursorVisible());
}

TEST(LineEditor, EnterKeepsTheCursorOffAFullRowToo) {
  // An insertion fills the last row while the cursor is not at the end; Enter
  // moves to the end, whose cell is on the next row: the text view scrolls.
  ConsoleFixture f;
  setCursor(f.console(), 24, 1);
  printText(f.console().statement, "Location name: ", ItemEnding::stayOnLine);
  // The prompt's 15 characters and 64 more reach column 79 of row 24; the inserted "b" makes it
  // 80. The cursor then stands behind the "b", so the scroll comes only with Enter.
  script(f, {typed(std::string(64, 'a')), idle(), key(home), key(insert), typed("b"), idle(), key(enter)});
  EXPECT_EQ(editLine(f.console()), "b" + std::string(64, 'a'));
  EXPECT_EQ(f.row(23), "Location name: b" + std::string(64, 'a'));
  EXPECT_EQ(f.row(24), "");
}

TEST(LineEditor, KeyLabelRowSwitchesAndLeavesTheReply) {
  ConsoleFixture f;
  // Character 20 is Ctrl-T. It is handled in the middle of the reply and types nothing.
  script(f, {typed("ab"), key(KeyEvent::character(20))});
  f.devices().keys().press(enter);
  EXPECT_EQ(editLine(f.console()), "ab");
  const std::string labels = f.row(25);
  EXPECT_EQ(labels.substr(0, 8), "1       ");
  EXPECT_EQ(labels.substr(8, 8), "2       ");
  // The labels stand 8 columns apart, so the tenth starts at offset 9 * 8 = 72. The row is
  // returned without its trailing blanks, hence just "10".
  EXPECT_EQ(labels.substr(72), "10");
  EXPECT_EQ(f.cursorColumn(), 3);

  // The same fixture is used again on purpose: this second Ctrl-T has to switch off the row that
  // the first one switched on.
  script(f, {key(KeyEvent::character(20)), key(enter)});
  EXPECT_EQ(editLine(f.console()), "");
  EXPECT_EQ(f.row(25), "");
}

TEST(LineEditor, RedirectedInputIsReadByteByByteAndEchoed) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = true});
  // The literal is split because a hex escape takes in every hex digit that follows: "\x08c" would
  // be a single character.
  f.devices().streams().feedInput(
      "ab\x08"
      "c\r\nnext\r\n");
  EXPECT_EQ(editLine(f.console()), "ac");
  EXPECT_EQ(editLine(f.console()), "next");  // the 10 after 13 does nothing
  // Enter does not start a new line, so the second reply follows directly behind the first.
  EXPECT_EQ(f.row(1), "acnext");
}

TEST(LineEditor, BothStreamsRedirectedSendTheReplyToStandardOutputOnly) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  // The byte 0x1d acts as Left. Two of them move from index 3 to index 1, where "X" overwrites the
  // b.
  f.devices().streams().feedInput(
      "abc\x1d\x1d"
      "X\r");
  EXPECT_EQ(editLine(f.console()), "aXc");
  // Only the finished reply is written, with no trace of the overwritten b and no line end.
  EXPECT_EQ(f.standardOutput(), "aXc");
  EXPECT_EQ(f.row(1), "");
}

TEST(LineEditor, BothStreamsRedirectedLeaveTheDisplayAloneWhateverTheKeys) {
  // Insert mode (Ctrl-R) would change the cursor's shape, Ctrl-T the bottom
  // row, Right at the end and Left the cursor: nothing of it shows.
  ShownCursors display;
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false, .sink = &display});
  // The byte 0x1c acts as Right, which at the end of "abc" adds the blank seen in the reply. The
  // split again keeps the "c" out of the hex escape.
  f.devices().streams().feedInput(
      "ab\x14\x12"
      "c\x1c\x1d\x1d\x14\r");
  EXPECT_EQ(editLine(f.console()), "abc ");
  EXPECT_EQ(f.standardOutput(), "abc ");
  EXPECT_EQ(display.changes, 0);
  EXPECT_EQ(f.row(25), "");
}

TEST(LineEditor, ConsoleInputWithRedirectedOutputRewritesTheReplyAtEnter) {
  ConsoleFixture f({.inputIsConsole = true, .outputIsConsole = false});
  script(f, {typed("abc"), key(left), key(enter)});
  EXPECT_EQ(editLine(f.console()), "abc");
  // The cursor stood before the c at Enter, yet the whole reply is written, and just once.
  EXPECT_EQ(f.standardOutput(), "abc");
  EXPECT_EQ(f.row(1), "abc");
}

TEST(LineEditor, EndOfRedirectedInputIsError62) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  f.devices().streams().feedInput("abc");
  // The input ends without a 13, so editLine does not return here; the run ends with status 255
  // instead.
  EXPECT_EQ(testing::exitStatusOf([&] { editLine(f.console()); }), 255);
  // The prefix compared is the 2 characters of the line end and the 23 of the message with its
  // blank; whatever follows is left unchecked.
  EXPECT_EQ(f.standardOutput().substr(0, 25), "\r\nInput past end of file ");  // the reply was never shown
}

TEST(LineEditor, BreakShowsBreakBehindTheReply) {
  ConsoleFixture f;
  printText(f.console().statement, "Location name: ", ItemEnding::stayOnLine);
  // Home puts the cursor on the a, so the test shows that the break text goes behind the end of
  // the reply and not at the cursor. The "k" is there to answer the closing "Press any key".
  script(f, {typed("abc"), key(home), key(KeyEvent::character(3)), idle(), typed("k")});
  EXPECT_EQ(testing::exitStatusOf([&] { editLine(f.console()); }), 0);
  EXPECT_EQ(f.row(1), "Location name: abc*Break*");
  EXPECT_EQ(f.row(2), "Press any key to return to system");
}

}  // namespace
}  // namespace tavir::console
