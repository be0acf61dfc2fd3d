/*
 * Asks lpstat for the default print destination and returns a reason when there is none, or
 * nothing when one is named. One function runs the command and the other judges the result from
 * its arguments alone. Matching fixed English text works because the runner forces the C locale.
 */
#include "platform/linux/default_destination.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tavir::platform {
namespace {

constexpr std::string_view destinationLead = "system default destination:";

// A line of lpstat's answer that begins with the lead names the destination.
bool namesDestination(std::string_view answer) {
  for (std::size_t lineStart = 0; lineStart < answer.size();) {
    if (answer.substr(lineStart).starts_with(destinationLead)) return true;
    const std::size_t lineEnd = answer.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) break;
    // After a final newline this equals the size, and the loop ends.
    lineStart = lineEnd + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> whyNoDefaultDestination(std::chrono::milliseconds within) {
  int startError = 0;
  const std::optional<CommandEnd> end = runCommand({"lpstat", "-d"}, within, startError);
  return readDefaultDestinationAnswer(end, startError, within);
}

std::optional<std::string> readDefaultDestinationAnswer(const std::optional<CommandEnd>& end, int startError,
                                                        std::chrono::milliseconds within) {
  if (!end) {
    // No lpstat: no spooler, so no destination either.
    if (startError == ENOENT) return std::string(noDefaultDestination);
    return std::string("lpstat could not be started: ") + std::strerror(startError);
  }
  if (end->kind == CommandEnd::Kind::timedOut) return "lpstat did not answer within " + describeWait(within);
  // Tested before the output is read, so an answer counts only if lpstat exited with status 0.
  if (!end->succeeded()) return describeCommandEnd("lpstat", *end);
  if (namesDestination(end->output)) return std::nullopt;
  return std::string(noDefaultDestination);
}

}  // namespace tavir::platform
