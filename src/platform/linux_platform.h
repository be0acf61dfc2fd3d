#pragma once

#include <memory>

#include "platform/display.h"
#include "platform/linux_keyboard.h"
#include "platform/linux_printer.h"
#include "platform/linux_streams.h"
#include "platform/platform.h"
#include "platform/terminal_renderer.h"
#include "platform/terminal_session.h"

namespace tavir::platform {

// The real devices of one run on a Linux terminal. The display draws on
// standard output when it is a terminal, else on the controlling terminal,
// else only in memory; the keyboard is standard input when it is a terminal.
class LinuxPlatform {
 public:
  LinuxPlatform();
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform& devices() { return *devices_; }
  // Why the printer failed, for the line after the terminal is given back.
  const LinuxPrinter& printer() const { return printer_; }

  // Gives the terminal back as it was; safe to repeat.
  void close();

 private:
  bool closed_ = false;
  // Set while displayFd_ is opened, so it comes first.
  bool ownsDisplayFd_ = false;
  int displayFd_ = -1;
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
