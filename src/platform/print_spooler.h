#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/byte_write.h"

namespace tavir::platform {

// The system's print spooler (the lp and lpstat commands of CUPS, found on
// PATH and run without a shell) as the printer: one job per run, its bytes
// fed to lp through a pipe one write per byte, handed over when the run ends.
class PrintSpooler {
 public:
  // `byteDeadline` bounds each byte's write to the pipe; `finishWait` bounds
  // lpstat's answer and lp's work once the pipe is closed.
  PrintSpooler(std::chrono::milliseconds byteDeadline, std::chrono::milliseconds finishWait);
  ~PrintSpooler();
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  // True when `lpstat -d` runs, succeeds and names a default destination.
  bool hasDefaultDestination() const;

  // Starts `lp -s -t "Satellite Aiming Chart"`: its input a pipe, its output
  // and errors /dev/null, in a session of its own so it has no terminal.
  // Gives the reason when it cannot be started.
  std::optional<std::string> start();
  bool started() const { return pipeFd_ >= 0; }

  ByteWrite writeByte(std::uint8_t byte);

  // Closes the pipe, so that lp sends the job, and waits for lp. Gives the
  // reason when lp failed or did not finish in time (it is then killed).
  // Safe to call when not started.
  std::optional<std::string> finish();

 private:
  std::chrono::milliseconds byteDeadline_;
  std::chrono::milliseconds finishWait_;
  int pipeFd_ = -1;
  pid_t lp_ = -1;
};

// "20 seconds", "250 milliseconds": a wait as the failure lines give it.
std::string describeWait(std::chrono::milliseconds wait);

// "lp exited with status 1", "lp ended by signal 9", or nothing for success.
std::optional<std::string> describeLpEnd(int waitStatus);

}  // namespace tavir::platform
