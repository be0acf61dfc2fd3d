#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

#include "console/key_source.h"
#include "console/keyboard_input.h"
#include "console/numeric_template.h"
#include "console/output_channel.h"
#include "console/output_statement.h"
#include "console/printer_channel.h"
#include "console/redirected_input.h"
#include "console/run_ending.h"
#include "console/screen_console.h"
#include "console/standard_output.h"
#include "platform/platform.h"

namespace tavir::console {

// Whether standard input and standard output are the console; fixed at start.
struct ConsoleAttachment {
  bool inputIsConsole = true;
  bool outputIsConsole = true;
};

// How the run stands with regard to its end.
struct TerminationState {
  // 0, the number of a fatal error, or breakMarker.
  std::uint16_t reported = 0;
  std::uint8_t exitStatus = 0;
  // From the end of startProgram until the run starts ending.
  bool running = false;
};
inline constexpr std::uint16_t breakMarker = 0x100;

// Everything the console and printer services keep for one run.
// Everything the console and printer services keep for one run: the one
// place above its parts (screen, printer, keys, standard output), which
// know nothing of it and end the run through the record it gives them.
class Console {
  // Made first: the parts keep a reference to it.
  RunEnding ending_;

 public:
  explicit Console(platform::Platform& devices);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Fixed once, at the start of the run: where keys come from and where the
  // screen's output and a reply's echo show.
  void attach(ConsoleAttachment streams);

  platform::Platform& platform;
  ConsoleAttachment attachment;
  TerminationState termination;
  KeyboardInput keys;

 private:
  StandardOutput standardOutput_;

 public:
  ScreenConsole screen;
  PrinterChannel printer;
  OutputStatement statement;

  KeySource& keySource() { return keySource_; }
  KeyboardKeys& keyboardKeys() { return keyboardKeys_; }

  // Standard output is gathered by the streams and goes out at a flush (before
  // a key or a reply is read, at the end of the run) and when the bound is
  // passed. A device failure met on the way ends the run (error 57); once the
  // run is ending, it only makes the exit status 255.
  void writeStandardOutput(std::string_view bytes) { standardOutput_.write(bytes); }
  void flush(Flush what) { standardOutput_.flush(what); }

  // The errno of the standard output device failure that ended the run or
  // met its closing writes; 0 when there was none.
  int standardOutputError() const { return standardOutput_.error(); }

 private:
  KeyboardKeys keyboardKeys_;
  RedirectedInputKeys redirectedInputKeys_;
  KeySource keySource_;
};

}  // namespace tavir::console
