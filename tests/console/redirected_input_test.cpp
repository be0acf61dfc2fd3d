#include "console/redirected_input.h"

#include <gtest/gtest.h>

#include <string>

#include "console/key_polling.h"
#include "console/line_editor.h"
#include "support/console_fixture.h"

namespace tavir::console {
namespace {

using testing::ConsoleFixture;
using testing::exitStatusOf;

TEST(RedirectedInput, EveryByteIsAKeyOfOneCharacterUntilTheEndEndsTheRunQuietly) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = false});
  const std::string bytes("\0a\x03\xe0\x0d", 5);
  f.devices().streams().feedInput(bytes);
  for (char byte : bytes) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
    // A byte 0 is no break key and starts no extended key: one character.
    EXPECT_EQ(pollKey(f.console()), std::string(1, byte));
  }
  EXPECT_EQ(exitStatusOf([&] { waitForKey(f.console()); }), 0);
  EXPECT_EQ(f.console().termination.reported, 0);
  EXPECT_EQ(f.standardOutput(), "");
}

TEST(RedirectedInput, AByte0InAReplyBeepsAndTypesNothing) {
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = true});
  f.devices().streams().feedInput(std::string("a\0b\r", 4));
  EXPECT_EQ(editLine(f.console()), "ab");
  EXPECT_EQ(f.devices().display().bellCount(), 1);
  EXPECT_EQ(f.row(1), "ab");
}

TEST(RedirectedInput, TypedBytesGoInBySixteensAsIfAlwaysTypedAhead) {
  // Only the keyboard puts a shorter group in when no key is waiting: of 256
  // bytes, 240 fit and the last group of 16 is refused whole.
  ConsoleFixture f({.inputIsConsole = false, .outputIsConsole = true});
  f.devices().streams().feedInput(std::string(256, 'a') + "\r");
  EXPECT_EQ(editLine(f.console()), std::string(240, 'a'));
  EXPECT_EQ(f.devices().display().bellCount(), 1);
}

}  // namespace
}  // namespace tavir::console
