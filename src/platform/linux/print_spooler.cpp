#include "platform/linux/print_spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavir::platform {
namespace {

using Clock = std::chrono::steady_clock;

// An lp that stopped reading is about to end; its reason is waited for this long at most.
constexpr std::chrono::milliseconds stoppedLpWait{2000};

std::string errnoText(int error) { return std::strerror(error); }

}  // namespace

void PrintSpooler::atEndingSignal() noexcept {
  const int savedErrno = errno;
  if (signalComplete_.load()) {
    // lp reads the end of its input and submits the whole document.
    if (const int fd = signalInput_.exchange(-1); fd >= 0) ::close(fd);
  } else if (signalInput_.load() >= 0) {
    // Killed while still reading: the spooler drops the unfinished job.
    if (const pid_t group = signalGroup_.load(); group > 0) ::kill(-group, SIGKILL);
  }
  errno = savedErrno;
}

void PrintSpooler::closeJobInput() {
  int expected = pipeFd_;
  if (signalInput_.compare_exchange_strong(expected, -1) || expected != -1) ::close(pipeFd_);
}

PrintSpooler::PrintSpooler(std::string jobTitle, std::chrono::milliseconds byteDeadline,
                           std::chrono::milliseconds finishWait)
    : jobTitle_(std::move(jobTitle)), byteDeadline_(byteDeadline), finishWait_(finishWait) {}

PrintSpooler::~PrintSpooler() {
  if (complete_) {
    (void)finish();
  } else {
    abandon();
  }
  processSignals().clearAction(ProcessSignals::Owner::printJob, this);
}

std::optional<std::string> PrintSpooler::start() {
  if (started()) return std::nullopt;
  const int error =
      lp_.start({"lp", "-s", "-t", jobTitle_}, RunningCommand::Input::pipe, RunningCommand::Output::discard);
  if (error != 0) return "lp could not be started: " + errnoText(error);
  pipeFd_ = lp_.takeInput();
  // Each byte is waited for against its own deadline, not blocked on.
  ::fcntl(pipeFd_, F_SETFL, ::fcntl(pipeFd_, F_GETFL) | O_NONBLOCK);
  complete_ = false;
  signalComplete_.store(false);
  signalGroup_.store(lp_.processGroup());
  signalInput_.store(pipeFd_);
  processSignals().setAction(ProcessSignals::Owner::printJob, this);
  return std::nullopt;
}

ByteWrite PrintSpooler::writeByte(std::uint8_t byte) {
  if (!started()) return {ByteWrite::Kind::failed, EBADF};
  return writeByteWithin(pipeFd_, byte, byteDeadline_);
}

std::optional<std::string> PrintSpooler::whyLpStopped() {
  if (!started()) return std::nullopt;
  closeJobInput();
  const CommandEnd end = lp_.wait(Clock::now() + std::min(finishWait_, stoppedLpWait));
  endJob();
  if (end.succeeded() || end.kind == CommandEnd::Kind::timedOut) return std::nullopt;
  return describeCommandEnd("lp", end);
}

void PrintSpooler::markComplete() {
  if (!started()) return;
  complete_ = true;
  signalComplete_.store(true);
}

std::optional<std::string> PrintSpooler::finish() {
  if (!started()) return std::nullopt;
  closeJobInput();
  const CommandEnd end = lp_.wait(Clock::now() + finishWait_);
  endJob();
  if (end.succeeded()) return std::nullopt;
  if (end.kind == CommandEnd::Kind::timedOut) {
    return "lp did not finish within " + describeWait(finishWait_) + "; the job may still print (see lpstat -o)";
  }
  return describeCommandEnd("lp", end);
}

void PrintSpooler::abandon() {
  if (!started()) return;
  // Killed before its input ends, so it never submits what it has.
  (void)lp_.kill();
  closeJobInput();
  endJob();
}

void PrintSpooler::endJob() {
  signalInput_.store(-1);
  signalGroup_.store(-1);
  signalComplete_.store(false);
  pipeFd_ = -1;
  complete_ = false;
}

}  // namespace tavir::platform
