#pragma once

#include <cstdint>
#include <string_view>

namespace tavir::console {

// How an item of an output statement ends.
enum class ItemEnding { stayOnLine, endLine };

// What the placement rules (fit rule, moving to a column, line ends) need of
// a device: the screen and the printer are the two kinds.
class OutputChannel {
 public:
  virtual ~OutputChannel() = default;
  // 1 .. lineWidth() + 1; lineWidth() + 1 means the line is full.
  virtual int currentColumn() const = 0;
  virtual int lineWidth() const = 0;
  virtual void newLine() = 0;
  virtual void writeChar(std::uint8_t c) = 0;
  virtual void writeRun(std::string_view text) {
    for (char c : text) writeChar(static_cast<std::uint8_t>(c));
  }
  // As writeRun, for text the program made itself and knows to hold no
  // screen control (blanks, a formatted number), which a device need not
  // scan for one.
  virtual void writePlainRun(std::string_view text) { writeRun(text); }

 protected:
  OutputChannel() = default;
  OutputChannel(const OutputChannel&) = default;
  OutputChannel& operator=(const OutputChannel&) = default;
};

}  // namespace tavir::console
