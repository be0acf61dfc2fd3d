#pragma once

#include <memory>
#include <optional>

#include "platform/display.h"
#include "platform/platform.h"
#include "platform/terminal_renderer.h"
#include "platform/web/web_keyboard.h"
#include "platform/web/web_printer.h"
#include "platform/web/web_streams.h"
#include "platform/web/web_system_control.h"
#include "platform/web/web_terminal_output.h"

namespace tavir::platform {

// The devices of one run in a web page: a display drawn into the page's
// terminal widget by the terminal renderer, the widget's keys, the page's
// printer. The display is 80 columns wide and has the widget's rows, which
// the page fits to the space it has (15 or more): it follows them through
// the run, as the Linux display follows its window, repainted from the
// model, after the widget's cursor position report has told how far it
// moved its rows (as on Linux). When the widget already shows an earlier run, the first drawing
// moves that screen into the widget's scrollback, as a second run in a
// terminal does. With both standard streams redirected (the node runner),
// nothing is drawn: the display lives in memory only, 80x25, as on Linux.
class WebPlatform {
 public:
  static constexpr int width = 80;
  // The rows of a display that is never drawn.
  static constexpr int undrawnHeight = 25;

  WebPlatform();
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  Platform& devices() { return devices_; }
  // The run's last drawing, the cursor where the model has it.
  void close();

 private:
  // Follows the widget's rows: resizes the model and repaints.
  void serviceScreen();
  // The widget's cursor row after a resize, from its cursor position
  // report; empty when it cannot be asked or gives no answer in time.
  std::optional<int> askCursorRow();

  WebTerminalOutput terminal_;
  WebStreams streams_;
  std::unique_ptr<TerminalRenderer> renderer_;
  Display display_;
  WebKeyboard keyboard_;
  WebPrinter printer_;
  WebSystemControl system_;
  Platform devices_;
  // Cleared when the widget once gave no report in time.
  bool cursorReportsAnswered_ = true;
};

}  // namespace tavir::platform
