// Reading lpstat's answer about the default print destination. Running the
// real command, with fake ones and against a real scheduler, is tested with
// the print spooler.
#include "platform/linux/default_destination.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

using Kind = CommandEnd::Kind;

TEST(DefaultDestination, ReadsLpstatsAnswer) {
  const std::string none = "no default print destination";
  const struct {
    std::optional<CommandEnd> end;  // empty: lpstat was not started
    int startError;
    std::optional<std::string> reason;
  } cases[] = {
      {CommandEnd{Kind::exited, 0, "system default destination: office\n", ""}, 0, std::nullopt},
      {CommandEnd{Kind::exited, 0, "scheduler is running\nsystem default destination: office\n", ""}, 0, std::nullopt},
      {CommandEnd{Kind::exited, 0, "system default destination: office", ""}, 0, std::nullopt},  // no line end
      // Only at the start of a line, and only in what lpstat wrote to standard output.
      {CommandEnd{Kind::exited, 0, "no system default destination\n", ""}, 0, none},
      {CommandEnd{Kind::exited, 0, " system default destination: office\n", ""}, 0, none},
      {CommandEnd{Kind::exited, 0, "x system default destination: office", ""}, 0, none},
      {CommandEnd{Kind::exited, 0, "", "system default destination: office\n"}, 0, none},
      {CommandEnd{Kind::exited, 0, "", ""}, 0, none},
      // A failed lpstat is not believed, whatever it wrote.
      {CommandEnd{Kind::exited, 1, "system default destination: office\n", ""}, 0, "lpstat exited with status 1"},
      {CommandEnd{Kind::exited, 1, "", "lpstat: first\nlpstat: Unable to connect\r\n\n \n"}, 0,
       "lpstat exited with status 1: lpstat: Unable to connect"},
      {CommandEnd{Kind::signalled, 9, "", ""}, 0, "lpstat ended by signal 9"},
      {CommandEnd{Kind::lost, ECHILD, "", ""}, 0, "lpstat could not be waited for: No child processes"},
      {CommandEnd{Kind::timedOut, 9, "system default destination: office\n", ""}, 0,
       "lpstat did not answer within 400 milliseconds"},
      // No lpstat means no spooler; any other failure to start is named.
      {std::nullopt, ENOENT, none},
      {std::nullopt, EAGAIN, "lpstat could not be started: Resource temporarily unavailable"},
      {std::nullopt, EMFILE, "lpstat could not be started: Too many open files"},
  };
  for (const auto& c : cases) {
    const std::string shown =
        c.end ? c.end->output + "|" + c.end->errors : "start error " + std::to_string(c.startError);
    EXPECT_EQ(readDefaultDestinationAnswer(c.end, c.startError, std::chrono::milliseconds(400)), c.reason) << shown;
  }
}

}  // namespace
}  // namespace tavir::platform
