#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/command_runner.h"

namespace tavir::platform {

// The reason given when lpstat names no default destination, or is not there.
inline constexpr std::string_view noDefaultDestination = "no default print destination";

// Empty when `lpstat -d`, given at most `within`, names a default
// destination. Otherwise why not: "no default print destination" (also
// when there is no lpstat), or the reason lpstat could not tell ("lpstat
// could not be started: Resource temporarily unavailable", "lpstat exited
// with status 1: ...").
std::optional<std::string> whyNoDefaultDestination(std::chrono::milliseconds within);

// What a run of `lpstat -d` says: `end` as runCommand gave it, empty with
// `startError` when lpstat could not be started; `within` is the wait it had.
std::optional<std::string> readDefaultDestinationAnswer(const std::optional<CommandEnd>& end, int startError,
                                                        std::chrono::milliseconds within);

}  // namespace tavir::platform
