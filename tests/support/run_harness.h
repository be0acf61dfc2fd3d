#pragma once

#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/memory/memory_printer.h"
#include "platform/memory/memory_streams.h"
#include "platform/memory/memory_system_control.h"
#include "platform/platform.h"

namespace tavir::testing {

// A whole run on in-memory devices: script the keys or the standard input,
// run the program entry, read back the screen, standard output, the printer
// and the exit status.
class RunHarness {
 public:
  struct Options {
    bool inputIsConsole = true;
    bool outputIsConsole = true;
    int width = 80;
    int height = 25;
    // Sees every change of the display, as a terminal would.
    platform::DisplaySink* sink = nullptr;
  };

  RunHarness();
  explicit RunHarness(Options options);

  platform::MemoryKeyboard& keys() { return keyboard_; }
  platform::MemoryStreams& streams() { return streams_; }
  platform::MemoryPrinter& printer() { return printer_; }
  platform::MemorySystemControl& system() { return system_; }
  platform::Display& display() { return display_; }
  const platform::Display& displayConst() const { return display_; }
  platform::Platform& devices() { return devices_; }

  // Types the characters, then Enter.
  void typeLine(std::string_view line);

  int run();

  // Row text without trailing blanks.
  std::string row(int number) const;
  // Every row, trailing blanks dropped, joined with newlines; trailing empty rows dropped.
  std::string screenText() const;
  const std::string& standardOutput() const { return streams_.output(); }

 private:
  platform::Display display_;
  platform::MemoryKeyboard keyboard_;
  platform::MemoryStreams streams_;
  platform::MemoryPrinter printer_;
  platform::MemorySystemControl system_;
  platform::Platform devices_;
};

}  // namespace tavir::testing
