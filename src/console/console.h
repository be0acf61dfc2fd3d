#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

#include "console/keyboard_input.h"
#include "console/numeric_template.h"
#include "console/output_channel.h"
#include "console/printer_channel.h"
#include "console/redirected_input.h"
#include "console/screen_console.h"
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

// The output statement in progress: its channel and its numeric template.
struct OutputStatement {
  OutputChannel* channel = nullptr;
  std::optional<NumericTemplate> activeTemplate;
  // Where the program called the service now running; a failure names it.
  std::source_location site;
};

// What a flush writes out.
enum class Flush {
  // What was gathered for standard output.
  standardOutput,
  // That, then the display's burst: the end of a burst.
  all,
  // As all, but standard output goes on gathering while the next byte of
  // redirected standard input is already read ahead, since the read cannot
  // wait then.
  beforeReadingInput,
};

// Everything the console and printer services keep for one run.
class Console {
 public:
  explicit Console(platform::Platform& devices);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Fixed once, at the start of the run: where keys come from and where the
  // screen's output and a reply's echo show.
  void attach(ConsoleAttachment streams);
  KeySource& keySource() { return *keySource_; }

  platform::Platform& platform;
  ConsoleAttachment attachment;
  ScreenConsole screen;
  PrinterChannel printer;
  OutputStatement statement;
  KeyboardInput keys;
  TerminationState termination;

  // Standard output is gathered by the streams and goes out at a flush (before
  // a key or a reply is read, at the end of the run) and when the bound is
  // passed. A device failure met on the way ends the run (error 57); once the
  // run is ending, it only makes the exit status 255.
  void writeStandardOutput(std::string_view bytes);
  void flush(Flush what);

  // The errno of the standard output device failure that ended the run or
  // met its closing writes; 0 when there was none.
  int standardOutputError() const { return standardOutputError_; }

 private:
  void noteWrite(platform::StreamWriteResult result);

  KeyboardKeys keyboardKeys_;
  RedirectedInputKeys redirectedInputKeys_;
  KeySource* keySource_ = &keyboardKeys_;
  int standardOutputError_ = 0;
};

}  // namespace tavir::console
