#pragma once

#include "console/output_channel.h"
#include "console/run_ending.h"
#include "platform/printer_device.h"

namespace tavir::console {

// The line printer as an output channel: its own column, a line feed added
// after every carriage return, a line break after the 80th printable
// character, and every byte handed to the device at once.
class PrinterChannel final : public OutputChannel {
 public:
  static constexpr int width = 80;

  PrinterChannel(platform::PrinterDevice& device, const RunEnding& ending) : device_(device), ending_(ending) {}

  // Opens the connection on first use; a failure ends the run.
  void ensureOpen();
  bool isOpen() const { return open_; }
  // Sends nothing.
  void close();
  // A chart's last printed row has gone out; its page eject has. Neither
  // sends a byte: a spooler needs them to know which jobs are whole.
  void documentComplete();
  void endDocument();

  int currentColumn() const override { return column_; }
  int lineWidth() const override { return width; }
  void newLine() override;
  void writeChar(std::uint8_t c) override;

 private:
  void send(std::uint8_t byte);

  platform::PrinterDevice& device_;
  const RunEnding& ending_;
  bool open_ = false;
  int column_ = 1;
  bool lineFeedMark_ = false;
};

}  // namespace tavir::console
