#include "platform/web/web_platform.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/web/web_host.h"

namespace tavir::platform {
namespace {

constexpr std::string_view cursorPositionRequest = "\x1b[6n";
// The widget answers at once; the deadline only guards a host that doesn't.
constexpr std::chrono::milliseconds cursorReportDeadline{200};

bool drawsOnScreen(const StandardStreams& streams) { return streams.inputIsConsole() || streams.outputIsConsole(); }

std::unique_ptr<TerminalRenderer> rendererFor(const StandardStreams& streams, TerminalOutput& terminal) {
  if (!drawsOnScreen(streams)) return nullptr;
  auto renderer = std::make_unique<TerminalRenderer>(terminal, WebPlatform::width, tavir_host_screen_rows());
  if (tavir_host_screen_in_use() != 0) renderer->moveScreenToHistoryFirst();
  return renderer;
}

}  // namespace

WebPlatform::WebPlatform()
    : renderer_(rendererFor(streams_, terminal_)),
      display_(width, renderer_ ? tavir_host_screen_rows() : undrawnHeight, renderer_.get()),
      keyboard_([this] {
        serviceScreen();
        display_.flush();
      }),
      devices_{display_, keyboard_, streams_, printer_, system_} {
  if (renderer_) {
    renderer_->setModel(&display_);
    renderer_->setBeforeFlush([this] { serviceScreen(); });
  }
}

std::optional<int> WebPlatform::askCursorRow() {
  if (!cursorReportsAnswered_ || !renderer_->expectedCursorRow()) return std::nullopt;
  terminal_.writeAll(cursorPositionRequest);
  std::optional<int> row = keyboard_.awaitCursorReport(cursorReportDeadline);
  if (!row) cursorReportsAnswered_ = false;
  return row;
}

void WebPlatform::serviceScreen() {
  if (!renderer_) return;
  const int rows = tavir_host_screen_rows();
  if (rows == display_.height()) return;
  // The widget has moved its rows as a terminal does on a resize (xterm.js
  // pulls history rows down on a grow, pushes the top ones on a shrink):
  // its cursor tells how far.
  std::optional<int> shift;
  if (const std::optional<int> row = askCursorRow()) shift = renderer_->cursorReported(*row);
  const int dropped = display_.resize(rows, shift);
  // Rows the model had to drop beyond those the widget pushed.
  if (shift) renderer_->pushIntoHistory(dropped - std::max(-*shift, 0));
  renderer_->repaint(TerminalSize{width, rows});
}

void WebPlatform::close() {
  streams_.flushOutput();
  if (renderer_) renderer_->giveBack();
}

}  // namespace tavir::platform
