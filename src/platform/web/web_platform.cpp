#include "platform/web/web_platform.h"

#include "platform/web/web_host.h"

namespace tavir::platform {
namespace {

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

void WebPlatform::serviceScreen() {
  if (!renderer_) return;
  const int rows = tavir_host_screen_rows();
  if (rows == display_.height()) return;
  display_.resize(rows);
  renderer_->repaint(TerminalSize{width, rows});
}

void WebPlatform::close() {
  streams_.flushOutput();
  if (renderer_) renderer_->giveBack();
}

}  // namespace tavir::platform
