#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/linux/byte_write.h"
#include "platform/linux/command_runner.h"
#include "platform/linux/process_signals.h"

namespace tavir::platform {

// The system's print spooler (the lp and lpstat commands of CUPS, found on
// PATH) as the printer: one job per document (a chart and its page eject),
// its bytes fed to lp through a pipe one write per byte.
//
// A job prints only when it is whole. lp submits what it has read once its
// input ends, so a document cut off before it is complete (by a failure, or
// by a signal that ends the run) has its lp killed with its process group
// while still reading: the spooler then never prints that job. A complete
// document that a signal cuts off before it is handed over has its input
// closed instead, and lp, in a session of its own, submits it after the
// program has gone. At most one job is open at a time.
class PrintSpooler final : private EndingSignalAction {
 public:
  // Each job is titled `jobTitle`. `byteDeadline` bounds each byte's write
  // to the pipe; `finishWait` bounds lp's work once its input is closed.
  PrintSpooler(std::string jobTitle, std::chrono::milliseconds byteDeadline, std::chrono::milliseconds finishWait);
  // A job still open is ended as close() would: handed over if complete,
  // else abandoned.
  ~PrintSpooler();
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  // Starts a job: `lp -s -t <job title>`, its input a pipe, its
  // output /dev/null, its standard error kept for the reason of a failure.
  // Gives the reason when it cannot be started.
  std::optional<std::string> start();
  bool started() const { return pipeFd_ >= 0; }

  ByteWrite writeByte(std::uint8_t byte);
  // After a failed write: how lp ended, if it did (it stopped reading).
  std::optional<std::string> whyLpStopped();

  // The document sent so far is whole: from now on an ending signal hands
  // the job over instead of abandoning it.
  void markComplete();
  bool complete() const { return complete_; }

  // Closes lp's input and waits for lp. Gives the reason when lp failed, or
  // when it did not finish in time (it is then killed, and the job may
  // still print: the reason says so). Safe to call when not started.
  std::optional<std::string> finish();
  // Kills lp with its process group, so that the job is never printed.
  void abandon();

 private:
  void endJob();
  // Closes lp's input unless the ending-signal action has closed it already.
  void closeJobInput();
  // Hands a complete job over (closes lp's input), kills a cut one.
  // Async-signal-safe: close and kill only.
  void atEndingSignal() noexcept override;

  std::string jobTitle_;
  std::chrono::milliseconds byteDeadline_;
  std::chrono::milliseconds finishWait_;
  RunningCommand lp_;
  int pipeFd_ = -1;
  bool complete_ = false;
  // The open job as the ending-signal action sees it: lp's input while it
  // is open, lp's process group, and whether the document is whole.
  std::atomic<int> signalInput_{-1};
  std::atomic<pid_t> signalGroup_{-1};
  std::atomic<bool> signalComplete_{false};
};

}  // namespace tavir::platform
