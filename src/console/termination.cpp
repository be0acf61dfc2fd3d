#include "console/termination.h"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "console/key_polling.h"
#include "console/output_statement.h"
#include "console/system_console_output.h"
#include "platform/floating_point_environment.h"

namespace tavir::console {
namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr auto keyPromptPause = std::chrono::milliseconds(150);

// From here on a failing standard output no longer ends the run: it is
// ending already, and the failure makes its exit status 255.
void stopRunning(Console& console) { console.termination.running = false; }

RunOutcome closeRun(Console& console) {
  // The statement in progress is abandoned where it stands.
  endStatement(console.statement);
  console.printer.close();
  TerminationState& state = console.termination;
  if (state.reported != 0 && console.attachment.inputIsConsole && console.attachment.outputIsConsole) {
    writeSystemConsole(console, lineEnd);
    writeSystemConsole(console, "Press any key to return to system");
    console.flush(Flush::all);
    console.platform.system.pause(keyPromptPause);
    discardWaitingKeys(console);
    console.keySource().takeKey();
    discardWaitingKeys(console);
    writeSystemConsole(console, lineEnd);
  }
  console.platform.display.showCursor(platform::CursorShape::underline);
  // The display's last burst leaves with the platform's give-back of the
  // terminal, in the same write.
  console.flush(Flush::standardOutput);
  console.platform.system.restoreBreak();
  return {state.exitStatus, console.standardOutputError()};
}

// Unwinding is left to the ends that come deep in the run: at the entry a
// return does it, and the first throw of a static program sorts the
// unwinder's tables, a cost the common end need not pay.
[[noreturn]] void closeRunAndUnwind(Console& console) { throw RunEnded{closeRun(console)}; }

}  // namespace

void startProgram(Console& console) {
  platform::setFloatingPointEnvironment();
  console.platform.system.makeBreakInert();
  console.attach({console.platform.streams.inputIsConsole(), console.platform.streams.outputIsConsole()});
  console.termination = TerminationState{0, 0, true};
}

RunOutcome closeProgram(Console& console) {
  stopRunning(console);
  return closeRun(console);
}

void endProgram(Console& console) {
  stopRunning(console);
  closeRunAndUnwind(console);
}

void reportBreak(Console& console) {
  stopRunning(console);
  discardWaitingKeys(console);
  console.termination.reported = breakMarker;
  writeSystemConsole(console, "*Break*");
  closeRunAndUnwind(console);
}

namespace {

RunOutcome reportFatalErrorAndClose(Console& console, ErrorNumber error, std::source_location site) {
  stopRunning(console);
  console.termination.reported = static_cast<std::uint16_t>(error);
  console.termination.exitStatus = platform::failedRunStatus;
  std::string report;
  report += lineEnd;
  report += errorText(error);
  report += " in module TAVIR    at address ";
  report += formatSite(site);
  report += lineEnd;
  writeSystemConsole(console, report);
  return closeRun(console);
}

}  // namespace

void reportFatalError(Console& console, ErrorNumber error, std::source_location site) {
  throw RunEnded{reportFatalErrorAndClose(console, error, site)};
}

RunOutcome reportOutOfMemory(Console& console, std::source_location site) {
  return reportFatalErrorAndClose(console, ErrorNumber::outOfMemory, site);
}

std::string formatSite(const std::source_location& site) {
  // Segment: a hash of the file's own name; offset: the line. Only these
  // two, which every compiler spells alike: a function's name is spelled
  // differently by each (GCC gives its signature, others less), and the
  // report must be the same whichever built the program.
  std::string_view file = site.file_name();
  if (const auto slash = file.rfind('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](std::string_view text) {
    for (char c : text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 16777619u;
    }
  };
  mix(file);
  const unsigned segment = (hash ^ (hash >> 16)) & 0xFFFFu;
  const unsigned offset = site.line() & 0xFFFFu;
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

}  // namespace tavir::console
