#include "platform/linux_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/terminal_size.h"

namespace tavir::platform {
namespace {

constexpr TerminalSize usualSize{80, 25};
// Below this the text view and the key label row have no room.
constexpr TerminalSize smallestSize{8, 3};

int openDisplay(bool& owned) {
  owned = false;
  if (::isatty(STDOUT_FILENO)) return STDOUT_FILENO;
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) owned = true;
  return tty;
}

TerminalSize displaySize(int fd) {
  const std::optional<TerminalSize> size = fd >= 0 ? terminalSize(fd) : std::nullopt;
  if (!size || size->columns <= 0 || size->rows <= 0) return usualSize;
  return {std::max(size->columns, smallestSize.columns), std::max(size->rows, smallestSize.rows)};
}

}  // namespace

LinuxPlatform::LinuxPlatform()
    : displayFd_(openDisplay(ownsDisplayFd_)),
      printer_({"/dev/lp0", "/dev/usb/lp0"}, LinuxPrinter::Fallback::printSpooler) {
  const TerminalSize size = displaySize(displayFd_);
  if (displayFd_ >= 0) renderer_ = std::make_unique<TerminalRenderer>(displayFd_, size.columns, size.rows);
  // Raw mode on the keyboard's terminal; with standard input redirected, on
  // the display's, so that stray typing does not echo into the drawing.
  const int keyboardFd = ::isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  const int rawFd = keyboardFd >= 0 ? keyboardFd : displayFd_;
  session_ = std::make_unique<TerminalSession>(rawFd, displayFd_);
  session_->begin();
  display_ = std::make_unique<Display>(size.columns, size.rows, renderer_.get());
  keyboard_ = std::make_unique<LinuxKeyboard>(keyboardFd, [this] { display_->bell(); });
  devices_ = std::make_unique<Platform>(Platform{*display_, *keyboard_, streams_, printer_, system_});
}

LinuxPlatform::~LinuxPlatform() { close(); }

void LinuxPlatform::close() {
  if (closed_) return;
  closed_ = true;
  if (renderer_) renderer_->giveBack();
  if (session_) session_->restore();
  if (ownsDisplayFd_) {
    ::close(displayFd_);
    ownsDisplayFd_ = false;
  }
}

}  // namespace tavir::platform
