#pragma once

#include <memory>

#include "platform/display.h"
#include "platform/platform.h"
#include "platform/terminal_renderer.h"
#include "platform/web/web_keyboard.h"
#include "platform/web/web_printer.h"
#include "platform/web/web_streams.h"
#include "platform/web/web_system_control.h"
#include "platform/web/web_terminal_output.h"

namespace tavir::platform {

// The devices of one run in a web page: an 80x25 display drawn into the
// page's terminal widget by the terminal renderer, the widget's keys, the
// page's printer. With both standard streams redirected (the node runner),
// nothing is drawn: the display lives in memory only, as on Linux.
class WebPlatform {
 public:
  static constexpr int width = 80;
  static constexpr int height = 25;

  WebPlatform();
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  Platform& devices() { return devices_; }
  // The run's last drawing, the cursor where the model has it.
  void close();

 private:
  WebTerminalOutput terminal_;
  WebStreams streams_;
  std::unique_ptr<TerminalRenderer> renderer_;
  Display display_;
  WebKeyboard keyboard_;
  WebPrinter printer_;
  WebSystemControl system_;
  Platform devices_;
};

}  // namespace tavir::platform
