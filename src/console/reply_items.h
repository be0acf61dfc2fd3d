#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/run_time_error.h"

namespace tavir::console {

// What follows an item once the blanks after it are skipped.
struct Terminator {
  enum class Kind { endOfReply, comma, other } kind = Kind::endOfReply;
  char character = 0;  // for `other`: the character, letters a..z reported upper-case
};

struct TextItem {
  std::string text;
  Terminator terminator;
  std::size_t next = 0;  // just after the terminator
};

// With `error` set the number could not be taken (6 Overflow or
// 13 Type mismatch) and the other fields mean nothing.
struct NumberItem {
  float value = 0;
  Terminator terminator;
  std::size_t next = 0;  // just after the terminator
  std::optional<ErrorNumber> error;
};

// One item of a comma-separated reply, starting at `position`.
TextItem readTextItem(std::string_view reply, std::size_t position);
NumberItem readNumberItem(std::string_view reply, std::size_t position);

}  // namespace tavir::console
