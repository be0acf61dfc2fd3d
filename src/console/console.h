#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "console/keyboard_input.h"
#include "console/numeric_template.h"
#include "console/output_channel.h"
#include "console/printer_channel.h"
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

// Everything the console and printer services keep for one run.
class Console {
 public:
  explicit Console(platform::Platform& devices);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  platform::Platform& platform;
  ConsoleAttachment attachment;
  ScreenConsole screen;
  PrinterChannel printer;
  OutputStatement statement;
  KeyboardInput keys;
  TerminationState termination;

  // Standard output is gathered a run of characters at a time; the writer
  // of the run flushes it.
  void writeStandardOutput(std::string_view bytes);
  // Writes what was gathered for standard output; a device failure behind it
  // ends the run.
  void flushStandardOutput();
  // Ends a burst: standard output and the display get what was gathered.
  void flushOutput();
  // As flushOutput, but a failing standard output is not reported (used while
  // the run is already ending).
  void flushOutputQuietly();

 private:
  platform::StreamWriteResult writePendingOutput();

  std::string pendingOutput_;
};

}  // namespace tavir::console
