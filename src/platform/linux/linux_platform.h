#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/linux/fd_io.h"
#include "platform/linux/linux_keyboard.h"
#include "platform/linux/linux_printer.h"
#include "platform/linux/linux_streams.h"
#include "platform/linux/linux_system_control.h"
#include "platform/linux/terminal_session.h"
#include "platform/platform.h"
#include "platform/terminal_renderer.h"

namespace tavir::platform {

// The real devices of one run on a Linux terminal. The display draws on
// standard output when it is a terminal, else on the controlling terminal;
// with both standard streams redirected, only in memory. The keyboard is
// standard input when it is a terminal.
//
// The display is always 80 columns wide; it has the terminal's rows, 15 or
// more, and follows them through the run. A smaller terminal is refused
// before anything is drawn or changed; a size that cannot be read counts as
// 80x24. The first drawing moves what the terminal showed into its
// scrollback. A resize, or a continue after a stop, repaints the whole
// display from the model; a terminal that has become too small shows a
// notice instead, and the keys typed meanwhile wait until it fits again.
// After a resize the terminal is asked where its cursor is (ESC [ 6 n), and
// its answer, read with the keys, tells how far it moved its rows: the
// lines it pulled from its history go back there, the rows it pushed into
// it are not drawn again, and the rest stays on the rows it moved them to.
// A terminal that does not answer within 200 ms is not asked again in the
// run; a repaint then gives back as many lines as the terminal grew.
//
// The printer is the first of printerDevicePaths that exists, else
// the print spooler, whose jobs carry `printJobTitle`.
class LinuxPlatform {
 public:
  explicit LinuxPlatform(std::string printJobTitle);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // Why the terminal cannot be used ("the terminal is 79x24; ..."), when it
  // is too small; then nothing else is set up and devices() must not be used.
  const std::optional<std::string>& sizeRefusal() const { return refusal_; }

  Platform& devices() { return *devices_; }
  // Why the printer failed, for the line after the terminal is given back.
  const LinuxPrinter& printer() const { return printer_; }

  // Gives the terminal back as it was; safe to repeat.
  void close();
  // As close(), for a process that exits right after: leaves in place the
  // signal handlers whose work is the default action from now on
  // (TerminalSession::restoreForExit).
  void closeForExit();

 private:
  void close(bool processExits);
  // Takes the session's events; repaints after a resize or a continue.
  void serviceTerminal();
  // Asks the terminal where its cursor is, if it answers such requests;
  // the first time also what kind of terminal it is.
  std::optional<CursorPosition> askCursorPosition();

  bool closed_ = false;
  // Until a terminal misses the deadline once.
  bool cursorReportsAnswered_ = true;
  bool kindAsked_ = false;
  std::optional<std::string> refusal_;
  // Set while displayFd_ is opened, so it comes first.
  bool ownsDisplayFd_ = false;
  int displayFd_ = -1;
  std::optional<DescriptorOutput> displayOutput_;
  std::unique_ptr<TerminalRenderer> renderer_;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<LinuxKeyboard> keyboard_;
  LinuxStreams streams_;
  LinuxPrinter printer_;
  LinuxSystemControl system_;
  std::unique_ptr<Platform> devices_;
};

}  // namespace tavir::platform
