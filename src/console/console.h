#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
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

  // Standard output is gathered by the streams and goes out before a key or
  // a reply is read, at the end of the run, and when the bound is passed. A
  // device failure met on the way ends the run (error 57).
  void writeStandardOutput(std::string_view bytes);
  // Writes out what was gathered for standard output; a device failure
  // behind it ends the run.
  void flushStandardOutput();
  // Ends a burst: standard output and the display get what was gathered.
  void flushOutput();
  // Before a byte of redirected standard input is read: as flushOutput, but
  // standard output is left gathering while the byte is already read ahead,
  // since the read cannot wait then.
  void flushBeforeReadingInput();
  // As writeStandardOutput and flushOutput while the run is already ending:
  // a device failure no longer ends the run, it makes the exit status 255.
  void writeStandardOutputWhileEnding(std::string_view bytes);
  void flushOutputWhileEnding();
  // Standard output alone: the display's last burst leaves with the
  // platform's give-back of the terminal, in the same write.
  void flushStandardOutputWhileEnding();

  // The errno of the standard output device failure that ended the run or
  // met its closing writes; 0 when there was none.
  int standardOutputError() const { return standardOutputError_; }

 private:
  // Whether the result is a device failure; if so, it is recorded.
  bool recordDeviceFailure(platform::StreamWriteResult result);
  void reportDeviceFailure(platform::StreamWriteResult result);
  void noteFailureWhileEnding(platform::StreamWriteResult result);

  int standardOutputError_ = 0;
};

}  // namespace tavir::console
