/*
 * Every entry records the call site, shows a prompt and reads one edited line. The text and number
 * forms parse that line from its start as a single item and repeat the whole prompt until nothing
 * follows the item. The line form returns its reply unparsed.
 */
#include "console/prompted_entry.h"

#include "console/console.h"
#include "console/control_codes.h"
#include "console/line_editor.h"
#include "console/reply_items.h"
#include "console/run_time_error.h"

namespace tavir::console {
namespace {

// The reply, typed after the prompt, with its row ended.
std::string readReply(Console& console, std::string_view prompt, bool withQuestionMark) {
  console.screen.writeRun(prompt);
  if (withQuestionMark) console.screen.writeRun("? ");
  std::string reply = editLine(console);
  // The line end, on the display too when the reply was echoed there.
  console.screen.writeEchoed(controlCode::carriageReturn);
  return reply;
}

void askAgain(Console& console) {
  console.screen.newLine();
  console.screen.writeRun("Redo from start");
  console.screen.newLine();
}

}  // namespace

std::string promptForText(Console& console, std::string_view prompt, std::source_location site) {
  for (;;) {
    console.statement.site = site;
    const std::string reply = readReply(console, prompt, true);
    TextItem item = readTextItem(reply, 0);
    // A comma or any other leftover asks again, so "a,b" is refused, while an empty reply is
    // accepted as empty text. The move is needed because returning a member would otherwise copy
    // it.
    if (item.terminator.kind == Terminator::Kind::endOfReply) return std::move(item.text);
    askAgain(console);
  }
}

float promptForNumber(Console& console, std::string_view prompt, std::source_location site) {
  for (;;) {
    console.statement.site = site;
    const std::string reply = readReply(console, prompt, true);
    const NumberItem item = readNumberItem(reply, 0);
    // The error must be tested first: a failed item keeps the default terminator, endOfReply, and
    // would pass below as a valid 0. An empty reply carries no error and is returned as 0.
    if (item.error) {
      console.screen.newLine();
      console.screen.writeRun(errorText(*item.error));
    } else if (item.terminator.kind == Terminator::Kind::endOfReply) {
      return item.value;
    }
    askAgain(console);
  }
}

std::string promptForLine(Console& console, std::string_view prompt, std::source_location site) {
  console.statement.site = site;
  return readReply(console, prompt, false);
}

}  // namespace tavir::console
