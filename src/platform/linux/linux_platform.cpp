#include "platform/linux/linux_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/linux/printer_paths.h"
#include "platform/linux/terminal_size_query.h"
#include "platform/rewrapping_terminals.h"

namespace tavir::platform {
namespace {

// The smallest terminal accepted: 80 columns, and the rows the dialogue's
// fixed places need. Its introduction ends with the continue question on
// row 14 of the text view, and the bottom row comes below it. A taller
// terminal gives a taller text mode.
constexpr TerminalSize minimumSize{80, 15};
// A size that cannot be read counts as the usual terminal window's.
constexpr TerminalSize unknownSize{80, 24};

// Where is the cursor? The answer is ESC [ row ; column R.
constexpr std::string_view cursorPositionRequest = "\x1b[6n";
// What kind of terminal is it (secondary device attributes)? Asked once,
// before the first cursor position request, whose answer comes after its
// own: a terminal that does not know the request answers only the other.
constexpr std::string_view terminalKindRequest = "\x1b[>c";
// A terminal answers at once; one on a slow remote link may take a while.
constexpr std::chrono::milliseconds cursorReportDeadline{200};

// What a terminal too small for the screen shows in its place, or nothing.
std::string tooSmallNotice(TerminalSize size) {
  if (size.columns < minimumSize.columns)
    return "tavir needs " + std::to_string(minimumSize.columns) + " columns: widen the window";
  if (size.rows < minimumSize.rows)
    return "tavir needs " + std::to_string(minimumSize.rows) + " rows: make the window taller";
  return {};
}

int openDisplay(bool& owned) {
  owned = false;
  if (::isatty(STDOUT_FILENO)) return STDOUT_FILENO;
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) owned = true;
  return tty;
}

}  // namespace

LinuxPlatform::LinuxPlatform(std::string printJobTitle)
    : printer_({printerDevicePaths.begin(), printerDevicePaths.end()},
               LinuxPrinter::SpoolerFallback{std::move(printJobTitle)}) {
  // The streams have asked already whether each is a terminal.
  const bool keyboardIsTerminal = streams_.inputIsConsole();
  // With both standard streams redirected the terminal is never opened,
  // changed or written to: the display lives in memory only.
  const bool usesTerminal = keyboardIsTerminal || streams_.outputIsConsole();
  if (usesTerminal) displayFd_ = openDisplay(ownsDisplayFd_);

  TerminalSize size = unknownSize;
  if (const auto found = displayFd_ >= 0 ? terminalSize(displayFd_) : std::nullopt) {
    if (found->columns < minimumSize.columns || found->rows < minimumSize.rows) {
      refusal_ = "the terminal is " + std::to_string(found->columns) + "x" + std::to_string(found->rows) +
                 "; it needs at least " + std::to_string(minimumSize.columns) + " columns and " +
                 std::to_string(minimumSize.rows) + " rows";
      return;
    }
    size.rows = found->rows;
  }
  if (displayFd_ >= 0) {
    displayOutput_.emplace(displayFd_);
    renderer_ = std::make_unique<TerminalRenderer>(*displayOutput_, size.columns, size.rows);
  }
  // Raw mode on the keyboard's terminal; with standard input redirected, on
  // the display's, so that stray typing does not echo into the drawing.
  const int keyboardFd = keyboardIsTerminal ? STDIN_FILENO : -1;
  const int rawFd = keyboardFd >= 0 ? keyboardFd : displayFd_;
  // The ending-signal handlers are installed even when no terminal is used:
  // an ending signal must still run the ending-signal action.
  session_ = std::make_unique<TerminalSession>(rawFd, displayFd_);
  const int taken = session_->begin();
  // A terminal that is there but cannot be taken (the run is in the
  // background of an orphaned process group, where no one can bring it to
  // the foreground) is another job's: nothing is drawn on it, since no
  // give-back could take back the modes a drawing sets. The keyboard's read
  // fails there too, and ends the run.
  if (taken != 0 && taken != ENOTTY && renderer_) {
    renderer_.reset();
    displayOutput_.reset();
  }
  // Only now, with the size accepted and the terminal taken in the foreground
  // (begin() waits, stopped, while the run is in the background), may the
  // first drawing push the user's screen into the scrollback.
  if (renderer_) renderer_->moveScreenToHistoryFirst();
  display_ = std::make_unique<Display>(size.columns, size.rows, renderer_.get());
  if (renderer_) {
    renderer_->setModel(display_.get());
    renderer_->setBeforeFlush([this] { serviceTerminal(); });
  }
  keyboard_ = std::make_unique<LinuxKeyboard>(
      keyboardFd, session_->wakeFd(),
      [this] {
        serviceTerminal();
        display_->flush();
      },
      // Keys typed while the screen cannot be shown wait until it can.
      [this] { return renderer_ && renderer_->showsNotice(); }, [this] { return session_->lostTheTerminalForGood(); });
  devices_ = std::make_unique<Platform>(Platform{*display_, *keyboard_, streams_, printer_, system_});
}

LinuxPlatform::~LinuxPlatform() { close(); }

std::optional<CursorPosition> LinuxPlatform::askCursorPosition() {
  if (!cursorReportsAnswered_ || !keyboard_ || !keyboard_->readsTerminal() || !displayOutput_) return std::nullopt;
  if (!renderer_->expectedCursorRow()) return std::nullopt;
  std::string request(cursorPositionRequest);
  const bool askKind = !kindAsked_;
  if (askKind) request.insert(0, terminalKindRequest);
  if (displayOutput_->writeAll(request) != 0) return std::nullopt;
  if (askKind) {
    kindAsked_ = true;
    keyboard_->awaitSecondaryDeviceAttributes();
  }
  std::optional<CursorPosition> position = keyboard_->awaitCursorReport(cursorReportDeadline);
  const std::optional<std::vector<int>> kind = keyboard_->takeSecondaryDeviceAttributes();
  if (kind) renderer_->setRewrapsOnNarrowing(rewrapsOnNarrowing(*kind));
  // No answer is told only by the cursor report that came after it.
  if (askKind && position) {
    const char* term = std::getenv("TERM");
    if (keepsNoHistory(kind, term != nullptr ? term : "")) display_->keepRowsDroppedAbove();
  }
  // A terminal that does not answer in time is not asked again: each resize
  // would wait the deadline out.
  if (!position) cursorReportsAnswered_ = false;
  return position;
}

void LinuxPlatform::serviceTerminal() {
  if (!session_->takeEvents() || !renderer_) return;
  // A stopped process misses SIGWINCH: the size is read again either way.
  const TerminalSize size = terminalSize(displayFd_).value_or(TerminalSize{display_->width(), display_->height()});
  // After a resize alone the terminal still shows the drawing, moved by the
  // rows it pulled from its history or pushed into it, or wrapped anew: its
  // cursor tells. After a continue anything may stand there.
  std::optional<int> shift;
  if (session_->onlyResized())
    if (const std::optional<CursorPosition> position = askCursorPosition())
      shift = renderer_->cursorReported(position->row, position->column, size);
  std::string notice = tooSmallNotice(size);
  // The screen follows the terminal's rows; its width stays.
  const int dropped = display_->resize(notice.empty() ? size.rows : display_->height(), shift);
  // Rows the model had to drop beyond those the terminal pushed.
  if (shift) renderer_->pushIntoHistory(dropped - std::max(-*shift, 0));
  // A terminal without a history dropped those rows for good: they come
  // back as the window grows (the model keeps them only for such a one).
  if (notice.empty()) display_->bringBackRowsAbove();
  renderer_->repaint(size, std::move(notice));
}

void LinuxPlatform::close() { close(false); }

void LinuxPlatform::closeForExit() { close(true); }

void LinuxPlatform::close(bool processExits) {
  if (closed_) return;
  closed_ = true;
  // The renderer's last burst carries the give-back sequence.
  const bool givenBack = renderer_ && session_ && session_->ownsTerminal();
  if (givenBack) {
    renderer_->giveBack();
  } else if (renderer_) {
    // The run's last drawing still goes out, on a terminal that is not ours
    // to give back.
    renderer_->flush();
  }
  if (session_ && processExits) {
    session_->restoreForExit(!givenBack);
  } else if (session_) {
    session_->restore(!givenBack);
  }
  if (ownsDisplayFd_) {
    ::close(displayFd_);
    ownsDisplayFd_ = false;
  }
}

}  // namespace tavir::platform
