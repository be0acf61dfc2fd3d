#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tavir::testing {

// A private tmux server with one detached session (80x25 unless told)
// running a command, for tests of the built program in a real terminal.
class TmuxSession {
 public:
  static bool available();

  // Runs `shellCommand` under /bin/sh in a clean UTF-8 environment.
  explicit TmuxSession(const std::string& shellCommand, int width = 80, int height = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux's send-keys notation ("Enter", "C-c", "Up") or literal text.
  void sendKeys(const std::vector<std::string>& keys);
  void sendLiteral(const std::string& text);
  // Resizes the window, as a user resizes the terminal it runs in.
  void resize(int width, int height);
  // The visible rows, trailing blanks dropped.
  std::vector<std::string> screen();
  // The scrollback and then the visible rows, oldest first, trailing blanks
  // dropped.
  std::vector<std::string> history();
  // Cursor as (column, row) from 0.
  std::pair<int, int> cursor();
  // Waits until some row contains `text`; false on timeout.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until no row contains `text`; false on timeout.
  bool waitUntilGone(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the command has ended (the pane is dead).
  bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The pane's terminal device, for writing to it from outside.
  std::string paneTerminal();
  // Whether the pane's terminal wraps at the last column (autowrap on).
  bool wraps();
  // Ends the server now, as closing the terminal window does: every pane's
  // terminal hangs up.
  void killServer();

 private:
  std::string tmux(const std::string& arguments);
  std::string socket_;
};

}  // namespace tavir::testing
