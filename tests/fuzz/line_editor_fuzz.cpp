// The line editor: any key stream, from the keyboard or from redirected
// standard input, into the in-memory display. The reply stays within 255
// characters, the cursor within the reply, and the cells show the reply.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/termination.h"
#include "fuzz_check.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/memory/memory_printer.h"
#include "platform/memory/memory_streams.h"
#include "platform/memory/memory_system_control.h"
#include "platform/platform.h"

using tavir::platform::KeyEvent;

namespace {

constexpr int width = 80;
constexpr int height = 25;

// Keys from the fuzz input, then Enter for as long as the editor asks.
// Whenever the editor asks for a key, the cursor must stand within the
// reply (at most 255 cells from where it started).
class ScriptedKeys final : public tavir::platform::Keyboard {
 public:
  struct Idle {};
  using Step = std::variant<KeyEvent, Idle>;

  ScriptedKeys(const tavir::platform::Display& display, int startColumn)
      : display_(display), startColumn_(startColumn) {}

  void attach(const tavir::console::Console& console) { console_ = &console; }
  void add(Step step) { script_.push_back(step); }

  std::optional<KeyEvent> takeReadyKey() override {
    checkCursor();
    if (script_.empty()) return enter;
    const Step step = script_.front();
    script_.pop_front();
    if (std::holds_alternative<Idle>(step)) return std::nullopt;
    return std::get<KeyEvent>(step);
  }
  KeyEvent waitKey() override {
    for (;;) {
      if (const auto key = takeReadyKey()) return *key;
    }
  }
  void discardWaiting() override { script_.clear(); }

 private:
  static constexpr KeyEvent enter = KeyEvent::character(13);

  void checkCursor() const {
    // Once a break is being reported the cursor follows the report.
    if (console_ && console_->termination.reported != 0) return;
    const int offset = (display_.cursorRow() - 1) * width + display_.cursorColumn() - startColumn_;
    FUZZ_REQUIRE(offset >= 0 && offset <= static_cast<int>(tavir::console::maxReplyLength));
  }

  const tavir::platform::Display& display_;
  const int startColumn_;
  const tavir::console::Console* console_ = nullptr;
  std::deque<Step> script_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const int startColumn = 1 + data[0] % width;
  tavir::platform::Display display(width, height);
  ScriptedKeys keys(display, startColumn);
  // A first byte from 160 on: the rest is redirected standard input, ended
  // by Enter.
  const bool redirected = data[0] >= 2 * width;
  tavir::platform::MemoryStreams streams(!redirected, true);
  tavir::platform::MemoryPrinter printer;
  tavir::platform::MemorySystemControl system;
  tavir::platform::Platform devices{display, keys, streams, printer, system};
  tavir::console::Console console(devices);
  keys.attach(console);

  if (redirected) streams.feedInput(std::string(reinterpret_cast<const char*>(data + 1), size - 1) + "\r");
  // 0xFF and a scan code: an extended key; 0xFE: a pause with no key ready;
  // 0xFD: the break key; any other byte: that character.
  for (std::size_t i = 1; i < size && !redirected; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      keys.add(KeyEvent::extended(data[++i]));
    } else if (data[i] == 0xFE) {
      keys.add(ScriptedKeys::Idle{});
    } else if (data[i] == 0xFD) {
      keys.add(KeyEvent{0, 0});
    } else {
      keys.add(KeyEvent::character(data[i]));
    }
  }

  std::string reply;
  try {
    tavir::console::startProgram(console);
    console.screen.placeCursor(1, startColumn);
    reply = tavir::console::editLine(console);
  } catch (const tavir::console::RunEnded& end) {
    FUZZ_REQUIRE(end.outcome.exitStatus == 0);  // the break key, or a byte 3
    return 0;
  }
  FUZZ_REQUIRE(reply.size() <= tavir::console::maxReplyLength);
  // The cells from the start show the reply; every cell a longer text once
  // held is blank again, and the cursor stays where it stood in the reply.
  std::string cells;
  for (int row = 1; row <= 5; ++row) cells += display.rowText(row);
  const std::string shown = cells.substr(static_cast<std::size_t>(startColumn - 1), reply.size());
  FUZZ_REQUIRE(shown == reply);
  FUZZ_REQUIRE(cells.find_first_not_of(' ', startColumn - 1 + reply.size()) == std::string::npos);
  FUZZ_REQUIRE(cells.substr(0, static_cast<std::size_t>(startColumn - 1)).find_first_not_of(' ') == std::string::npos);
  const int offset = (display.cursorRow() - 1) * width + display.cursorColumn() - startColumn;
  FUZZ_REQUIRE(offset >= 0 && offset <= static_cast<int>(reply.size()));
  return 0;
}
