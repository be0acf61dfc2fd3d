#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen_controls.h"

namespace tavir::console {

// Reached only while compiling a ProgramText that holds a screen control,
// which stops the build there; never defined.
void screenControlInProgramText();

// Text written into the program itself, checked when the program is
// compiled to hold no screen control, so that it goes out without being
// scanned for one each time it is shown.
class ProgramText {
 public:
  consteval ProgramText(const char* text) : text_(text) {
    for (const char c : text_) {
      if (isScreenControl(static_cast<std::uint8_t>(c))) screenControlInProgramText();
    }
  }
  constexpr std::string_view view() const { return text_; }

 private:
  std::string_view text_;
};

}  // namespace tavir::console
