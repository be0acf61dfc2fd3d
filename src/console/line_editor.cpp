#include "console/line_editor.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/control_codes.h"
#include "console/key_polling.h"
#include "console/screen_services.h"
#include "console/termination.h"
#include "platform/key_event.h"

namespace tavir::console {
namespace {

enum class Action {
  type,
  wordLeft,
  breakKey,
  eraseToEnd,
  wordRight,
  nothing,
  toStart,
  accept,
  toEnd,
  eraseLine,
  right,
  left,
  deleteLeft,
  tab,
  switchInsert,
  switchKeyLabels,
  deleteHere,
  silent,
  refuse,
};

// Whether an action switches insert mode off before it runs.
bool endsInsertMode(Action action) {
  switch (action) {
    case Action::wordLeft:
    case Action::breakKey:
    case Action::eraseToEnd:
    case Action::wordRight:
    case Action::nothing:
    case Action::toStart:
    case Action::accept:
    case Action::toEnd:
    case Action::eraseLine:
    case Action::right:
    case Action::left: return true;
    default: return false;
  }
}

Action actionForCharacter(std::uint8_t code) {
  switch (code) {
    case keyCode::ctrlB: return Action::wordLeft;
    case keyCode::ctrlC: return Action::breakKey;
    case keyCode::ctrlE: return Action::eraseToEnd;
    case keyCode::ctrlF: return Action::wordRight;
    case keyCode::ctrlJ: return Action::nothing;
    case keyCode::ctrlK: return Action::toStart;
    case keyCode::enter: return Action::accept;
    case keyCode::ctrlN: return Action::toEnd;
    case keyCode::ctrlU:
    case keyCode::esc: return Action::eraseLine;
    case keyCode::ctrlBackslash: return Action::right;
    case keyCode::ctrlRightBracket: return Action::left;
    case keyCode::backspace: return Action::deleteLeft;
    case keyCode::tab: return Action::tab;
    case keyCode::ctrlR: return Action::switchInsert;
    case keyCode::ctrlT: return Action::switchKeyLabels;
    case keyCode::none:
    case keyCode::ctrlG:
    case keyCode::ctrlL:
    case keyCode::ctrlCaret:
    case keyCode::ctrlUnderscore: return Action::refuse;
    default: return Action::type;
  }
}

Action actionForExtended(std::uint8_t scanCode) {
  namespace scan = platform::scan;
  switch (scanCode) {
    case scan::ctrlLeft: return Action::wordLeft;
    case scan::ctrlEnd: return Action::eraseToEnd;
    case scan::ctrlRight: return Action::wordRight;
    case scan::home: return Action::toStart;
    case scan::end: return Action::toEnd;
    case scan::right: return Action::right;
    case scan::left: return Action::left;
    case scan::insert: return Action::switchInsert;
    case scan::del: return Action::deleteHere;
    case scan::f11:
    case scan::f12: return Action::silent;
    default:
      if (scanCode >= scan::f1 && scanCode <= scan::f10) return Action::silent;
      return Action::refuse;
  }
}

Action actionFor(const Key& key) {
  if (!key.comesAsTwoCodes()) return actionForCharacter(key.event.characterCode);
  if (key.event.isBreak()) return Action::breakKey;
  return actionForExtended(key.event.scanCode);
}

bool isLetterOrDigit(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// One reply, fed a key at a time. The screen decides where the echo shows.
class LineEditor {
 public:
  explicit LineEditor(Console& console) : console_(console), screen_(console.screen) {
    // The output before filled its row: the reply begins on the next one.
    if (screen_.column() == screen_.lineWidth() + 1) {
      screen_.writeCharOnScreen(' ');
      screen_.moveBack();
    }
  }

  // The reply once the key accepts it.
  std::optional<std::string> feed(const Key& key) {
    const Action action = actionFor(key);
    if (action == Action::type) {
      if (pending_.size() == pendingLimit) putPending();
      pending_.push_back(static_cast<char>(key.event.characterCode));
      return std::nullopt;
    }
    putPending();
    if (endsInsertMode(action)) insertMode_ = false;
    if (action == Action::accept) return accept();
    perform(action);
    return std::nullopt;
  }

  // Standard input ended in the middle of the reply.
  [[noreturn]] void endOfInput() {
    putPending();
    moveTo(text_.size());
    reportFatalError(console_, ErrorNumber::inputPastEndOfFile, console_.statement.site);
  }

  // Typed characters wait in the pending group while further keys are
  // waiting; the display is brought up to date once per group.
  void putPending() {
    if (pending_.empty()) return;
    std::string group;
    group.swap(pending_);
    putGroup(group);
  }

  void showCursor() {
    screen_.showCursor(insertMode_ ? platform::CursorShape::block : platform::CursorShape::underline);
  }

 private:
  static constexpr std::size_t pendingLimit = 16;

  void perform(Action action) {
    const std::size_t n = text_.size();
    switch (action) {
      case Action::wordLeft: {
        std::size_t i = index_;
        while (i > 0 && !isLetterOrDigit(text_[i - 1])) --i;
        while (i > 0 && isLetterOrDigit(text_[i - 1])) --i;
        moveTo(i);
        break;
      }
      case Action::wordRight: {
        std::size_t i = index_;
        while (i < n && isLetterOrDigit(text_[i])) ++i;
        while (i < n && !isLetterOrDigit(text_[i])) ++i;
        moveTo(i);
        break;
      }
      case Action::breakKey: moveTo(n); reportBreak(console_);
      case Action::eraseToEnd: replaceText(index_, text_.substr(0, index_), index_); break;
      case Action::toStart: moveTo(0); break;
      case Action::toEnd: moveTo(n); break;
      case Action::eraseLine: replaceText(0, std::string(), 0); break;
      case Action::right:
        if (index_ == n) {
          pending_.push_back(' ');
        } else {
          ++index_;
          screen_.writeCharOnScreen(static_cast<std::uint8_t>(text_[index_ - 1]));
        }
        keepCursorOffFullRow(true);
        break;
      case Action::left:
        if (index_ > 0) {
          --index_;
          screen_.moveBack();
        }
        break;
      case Action::deleteLeft:
        if (n == 0) break;
        if (index_ > 0) {
          std::string changed = text_;
          changed.erase(index_ - 1, 1);
          replaceText(index_ - 1, changed, index_ - 1);
        } else {
          replaceText(0, text_.substr(1), 0);
        }
        break;
      case Action::deleteHere:
        if (index_ < n) {
          std::string changed = text_;
          changed.erase(index_, 1);
          replaceText(index_, changed, index_);
        }
        break;
      case Action::tab: putGroup(std::string(8 - index_ % 8, ' ')); break;
      case Action::switchInsert: insertMode_ = !insertMode_; break;
      case Action::switchKeyLabels: switchKeyLabelRow(); break;
      case Action::refuse: beep(console_); break;
      case Action::nothing:
      case Action::silent:
      case Action::type:
      case Action::accept: break;
    }
  }

  // Typed characters go in as one group, inserted or over the text; a group
  // that would make the reply too long is refused whole.
  void putGroup(std::string_view group) {
    std::string changed = text_;
    if (insertMode_) {
      changed.insert(index_, group);
    } else {
      changed.replace(index_, std::min(group.size(), changed.size() - index_), group);
    }
    if (changed.size() > maxReplyLength) {
      beep(console_);
      return;
    }
    replaceText(index_, changed, index_ + group.size());
  }

  // The text becomes `changed` from index `firstChanged` on; the display is
  // rewritten from there to the end, and the cursor put on `newIndex`.
  void replaceText(std::size_t firstChanged, std::string changed, std::size_t newIndex) {
    const std::size_t oldIndex = index_;
    const std::size_t oldLength = text_.size();
    text_ = std::move(changed);
    index_ = newIndex;
    redraw(std::min(firstChanged, oldIndex), oldIndex, oldLength);
  }

  // A cursor move that changes no text.
  void moveTo(std::size_t newIndex) {
    const std::size_t oldIndex = index_;
    index_ = newIndex;
    redraw(std::min(newIndex, oldIndex), oldIndex, text_.size());
  }

  void redraw(std::size_t from, std::size_t oldIndex, std::size_t oldLength) {
    screen_.moveBack(oldIndex - from);
    screen_.writeOnScreen(std::string_view(text_).substr(from));
    if (oldLength > text_.size()) {
      const std::size_t shorter = oldLength - text_.size();
      for (std::size_t i = 0; i < shorter; ++i) screen_.writeCharOnScreen(' ');
      screen_.moveBack(shorter);
    }
    screen_.moveBack(text_.size() - index_);
    keepCursorOffFullRow(false);
  }

  // A full row leaves the display cursor past the last column; show it at the
  // start of the next row instead.
  void keepCursorOffFullRow(bool afterRight) {
    if (!afterRight && index_ != text_.size()) return;
    if (screen_.column() != screen_.lineWidth() + 1) return;
    screen_.writeCharOnScreen(index_ < text_.size() ? static_cast<std::uint8_t>(text_[index_]) : ' ');
    screen_.moveBack();
  }

  std::string accept() {
    const int row = screen_.row();
    const int column = screen_.column();
    // Standard output has seen nothing of the reply: it gets it whole.
    if (screen_.outputRedirected()) {
      screen_.moveBack(index_);
      index_ = 0;
    }
    for (std::size_t i = index_; i < text_.size(); ++i) screen_.writeEchoed(static_cast<std::uint8_t>(text_[i]));
    index_ = text_.size();
    keepCursorOffFullRow(false);
    screen_.placeCursor(row, column);
    return text_;
  }

  void switchKeyLabelRow() {
    bool& shown = console_.keys.keyLabelRowShown;
    shown = !shown;
    if (!shown) {
      screen_.blankBottomRow();
      return;
    }
    std::string row;
    for (int key = 1; key <= screen_.width() / 8; ++key) {
      std::string field = std::to_string(key);
      field.resize(8, ' ');
      row += field;
    }
    screen_.putOnBottomRow(row);
  }

  Console& console_;
  ScreenConsole& screen_;
  std::string text_;
  std::size_t index_ = 0;
  bool insertMode_ = false;
  std::string pending_;
};

}  // namespace

std::string editLine(Console& console) {
  LineEditor editor(console);
  KeySource& keys = console.keySource();
  for (;;) {
    // Typed characters go in once nothing more is typed ahead; redirected
    // input always has a key waiting, so there they go in by sixteens.
    if (!keys.keyWaiting()) editor.putPending();
    editor.showCursor();
    const std::optional<Key> key = keys.takeKey();
    console.screen.hideCursor();
    if (!key) editor.endOfInput();
    if (std::optional<std::string> reply = editor.feed(*key)) return std::move(*reply);
  }
}

}  // namespace tavir::console
