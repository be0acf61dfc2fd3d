#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavir::testing {

// The terminal emulators for X that the tests drive; vte is GNOME
// Terminal's widget, in a window of the tests' own.
enum class XTerminal { xterm, urxvt, kitty, alacritty, mlterm, st, vte };

// A real terminal emulator on a private Xvfb server, running a command, for
// tests that need a terminal of its own ways: xterm, which pulls lines out
// of its history when it grows, rxvt-unicode, kitty, alacritty, mlterm,
// st and VTE. The server takes the first free display number; both
// processes end, and the session's folder goes, when the object does.
//
// The whole history and screen are read back as text: in xterm through its
// own print-everything() action, in rxvt-unicode through a perl extension
// of the test's own, each bound to Ctrl-F12; in kitty through its remote
// control (kitty @ get-text); in alacritty through its selection of every
// line (in its vi mode), read from the clipboard by a Python helper on
// GTK; in mlterm through its snapshot of the screen and backlog, bound to
// a key; in st, which keeps no history, only the screen, through its
// print-screen key; in VTE through its own text, asked of the harness
// (tests/support/vte_terminal.py) that also types and resizes.
class XtermSession {
 public:
  static bool available(XTerminal kind = XTerminal::xterm);
  static const char* name(XTerminal kind);

  // Runs `shellCommand` under /bin/sh in a clean UTF-8 environment, in a
  // window of `columns` x `rows` that stays open after the command ends,
  // with room for 10000 lines of history.
  XtermSession(const std::string& shellCommand, int columns, int rows, XTerminal kind = XTerminal::xterm);
  ~XtermSession();
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  // Whether the window is up and its id known.
  bool started() const { return !window_.empty(); }

  // Literal text, typed into the window.
  void type(const std::string& text);
  // Keys in xdotool's names ("Return", "ctrl+t").
  void key(const std::string& keys);
  // Resizes the window to `columns` x `rows` cells, and gives the command
  // a moment to follow.
  void resize(int columns, int rows);

  // The history and then the screen, oldest first, trailing blanks dropped.
  std::vector<std::string> everything();
  // The screen's rows: the last rows of everything(), at the size last asked
  // for.
  std::vector<std::string> screen();
  // Waits until some row of the screen contains `text`; false on timeout.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until screen row `row` (from 1) contains `text`; false on timeout.
  bool waitForRow(int row, const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // The session's own folder, for files the command writes.
  const std::string& folder() const { return folder_; }

 private:
  std::string xdotool(const std::string& arguments);
  // VTE's harness: one request, and its answer's lines up to "done".
  std::vector<std::string> ask(const std::string& request);
  std::vector<std::string> mltermSnapshot();
  std::vector<std::string> stScreen();

  XTerminal kind_;
  std::string folder_;
  pid_t server_ = -1;
  pid_t terminal_ = -1;
  std::string display_;
  std::string window_;
  int rows_;
  // alacritty's cell in pixels: it tells the window manager no steps.
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  // The window that takes a change of size, where not window_ (mlterm's
  // WINDOWID is its inner window).
  std::string frame_;
  // VTE's harness: its standard input and output.
  int requests_ = -1;
  int answers_ = -1;
  std::string unread_;
  // How much of st's print file has been read.
  std::size_t printed_ = 0;
};

}  // namespace tavir::testing
