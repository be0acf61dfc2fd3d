/*
 * Drives a private tmux server by its command line: each operation becomes a tmux command, run
 * through the shell on this object's own socket, and its standard output is the answer. The
 * constructor starts the server with one pane, the waits poll the captured screen or the pane's
 * state until a deadline, and the destructor ends the server before it removes the socket. What
 * tmux reports as an error is dropped, so a server that is gone shows as empty output.
 */
#include "support/tmux_session.h"

#include "support/program_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>

namespace tavir::testing {
bool TmuxSession::available() {
  int status = -1;
  runShell("command -v tmux >/dev/null 2>&1", &status);
  return status == 0;
}

// The process id and the clock make the socket's name differ between test processes and between
// sessions of one process.
TmuxSession::TmuxSession(const std::string& shellCommand, int width, int height)
    // The server's socket in the test's own temporary folder (-S), not in
    // tmux's shared one under /tmp, so that nothing of it outlives the test.
    : socket_((std::filesystem::temp_directory_path() /
               ("tavir-tmux-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
                  .string()) {
  // shellQuoted is applied twice below, since the command is read by more than one shell: the
  // inner quotes keep it one word for /bin/sh -c, the outer ones keep the whole env line one word
  // for tmux.
  const std::string environment = "env -i PATH=/usr/bin:/bin HOME=/tmp TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8";
  // The pane stays after the command ends, so its last screen can be read.
  // Otherwise tmux as its users have it: a cleared screen goes into its
  // history, as in kitty, alacritty and GNU screen.
  tmux(
      "-f /dev/null start-server \\; set-option -g remain-on-exit on \\; set-option -g history-limit 10000 \\; "
      "new-session -d -x " +
      std::to_string(width) + " -y " + std::to_string(height) + " " +
      shellQuoted(environment + " /bin/sh -c " + shellQuoted(shellCommand)));
}

TmuxSession::~TmuxSession() {
  killServer();
  std::error_code ignored;
  std::filesystem::remove(socket_, ignored);
}

void TmuxSession::killServer() { tmux("kill-server"); }

std::string TmuxSession::paneTerminal() {
  std::string path = tmux("display -p -t 0 '#{pane_tty}'");
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

bool TmuxSession::wraps() { return tmux("display -p -t 0 '#{wrap_flag}'") == "1\n"; }

std::string TmuxSession::tmux(const std::string& arguments) {
  return runShell("tmux -S " + shellQuoted(socket_) + " " + arguments + " 2>/dev/null");
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::string arguments = "send-keys -t 0";
  for (const std::string& key : keys) arguments += " " + shellQuoted(key);
  tmux(arguments);
}

void TmuxSession::resize(int width, int height) {
  tmux("resize-window -t 0 -x " + std::to_string(width) + " -y " + std::to_string(height));
}

// With -l tmux looks up no key names: "Enter" is typed as five letters.
void TmuxSession::sendLiteral(const std::string& text) { tmux("send-keys -t 0 -l " + shellQuoted(text)); }

std::vector<std::string> TmuxSession::screen() { return linesWithoutTrailingBlanks(tmux("capture-pane -p -t 0")); }

// -S - starts the capture at the oldest line of the history.
std::vector<std::string> TmuxSession::history() {
  return linesWithoutTrailingBlanks(tmux("capture-pane -p -S - -t 0"));
}

std::pair<int, int> TmuxSession::cursor() {
  int column = -1;
  int row = -1;
  // "COLUMN,ROW"; a part that does not read stays -1.
  const std::string place = tmux("display -p -t 0 '#{cursor_x},#{cursor_y}'");
  const char* end = place.data() + place.size();
  // For "12,5" and a line end, column gets 12, comma points at the comma and row gets 5. Empty
  // output leaves both at -1.
  const auto [comma, error] = std::from_chars(place.data(), end, column);
  if (error == std::errc{} && comma != end && *comma == ',') std::from_chars(comma + 1, end, row);
  return {column, row};
}

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& row : screen())
      if (row.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool TmuxSession::waitUntilGone(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Judged on one capture of the whole screen, so text that only moved to another row still
    // counts as seen.
    bool seen = false;
    for (const std::string& row : screen()) seen = seen || row.find(text) != std::string::npos;
    if (!seen) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // The pane is still there to ask because the constructor sets remain-on-exit.
    if (tmux("display -p -t 0 '#{pane_dead}'").rfind('1', 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace tavir::testing
