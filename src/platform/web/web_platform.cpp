/*
 * Builds the run's devices around an optional renderer; closing sends the gathered output before
 * the terminal is given back.
 */
#include "platform/web/web_platform.h"

namespace tavir::platform {
namespace {

std::unique_ptr<TerminalRenderer> rendererFor(const StandardStreams& streams, TerminalOutput& terminal) {
  if (!streams.inputIsConsole() && !streams.outputIsConsole()) return nullptr;
  return std::make_unique<TerminalRenderer>(terminal, WebPlatform::width, WebPlatform::height);
}

}  // namespace

WebPlatform::WebPlatform()
    : renderer_(rendererFor(streams_, terminal_)),
      display_(width, height, renderer_.get()),
      devices_{display_, keyboard_, streams_, printer_, system_} {
  // Set here because the renderer is built before the display that it draws.
  if (renderer_) renderer_->setModel(&display_);
}

void WebPlatform::close() {
  streams_.flushOutput();
  if (renderer_) renderer_->giveBack();
}

}  // namespace tavir::platform
