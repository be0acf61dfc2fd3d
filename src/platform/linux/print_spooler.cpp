#include "platform/linux/print_spooler.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/linux/ending_signal_hook.h"

namespace tavir::platform {
namespace {

using Clock = std::chrono::steady_clock;

// An lp that stopped reading is about to end; its reason is waited for this long at most.
constexpr std::chrono::milliseconds stoppedLpWait{2000};

// The open job as the ending-signal action sees it: lp's input while it is
// open, lp's process group, and whether the document is whole.
std::atomic<int> signalInput{-1};
std::atomic<pid_t> signalGroup{-1};
std::atomic<bool> signalComplete{false};

// Async-signal-safe: close and kill only.
void settleJobOnSignal() noexcept {
  const int savedErrno = errno;
  if (signalComplete.load()) {
    // lp reads the end of its input and submits the whole document.
    if (const int fd = signalInput.exchange(-1); fd >= 0) ::close(fd);
  } else if (signalInput.load() >= 0) {
    // Killed while still reading: the spooler drops the unfinished job.
    if (const pid_t group = signalGroup.load(); group > 0) ::kill(-group, SIGKILL);
  }
  errno = savedErrno;
}

std::string errnoText(int error) { return std::strerror(error); }

// Closes lp's input unless the signal action has closed it already.
void closeJobInput(int fd) {
  int expected = fd;
  if (signalInput.compare_exchange_strong(expected, -1) || expected != -1) ::close(fd);
}

}  // namespace

PrintSpooler::PrintSpooler(std::string jobTitle, std::chrono::milliseconds byteDeadline,
                           std::chrono::milliseconds finishWait)
    : jobTitle_(std::move(jobTitle)), byteDeadline_(byteDeadline), finishWait_(finishWait) {}

PrintSpooler::~PrintSpooler() {
  if (complete_) {
    (void)finish();
  } else {
    abandon();
  }
}

std::optional<std::string> PrintSpooler::start() {
  if (started()) return std::nullopt;
  const int error = lp_.start({"lp", "-s", "-t", jobTitle_}, RunningCommand::Input::pipe, RunningCommand::Output::discard);
  if (error != 0) return "lp could not be started: " + errnoText(error);
  pipeFd_ = lp_.takeInput();
  // Each byte is waited for against its own deadline, not blocked on.
  ::fcntl(pipeFd_, F_SETFL, ::fcntl(pipeFd_, F_GETFL) | O_NONBLOCK);
  complete_ = false;
  signalComplete.store(false);
  signalGroup.store(lp_.processGroup());
  signalInput.store(pipeFd_);
  setEndingSignalHook(EndingSignalAction::printJob, settleJobOnSignal);
  return std::nullopt;
}

ByteWrite PrintSpooler::writeByte(std::uint8_t byte) {
  if (!started()) return {ByteWrite::Kind::failed, EBADF};
  return writeByteWithin(pipeFd_, byte, byteDeadline_);
}

std::optional<std::string> PrintSpooler::whyLpStopped() {
  if (!started()) return std::nullopt;
  closeJobInput(pipeFd_);
  const CommandEnd end = lp_.wait(Clock::now() + std::min(finishWait_, stoppedLpWait));
  endJob();
  if (end.succeeded() || end.kind == CommandEnd::Kind::timedOut) return std::nullopt;
  return describeCommandEnd("lp", end);
}

void PrintSpooler::markComplete() {
  if (!started()) return;
  complete_ = true;
  signalComplete.store(true);
}

std::optional<std::string> PrintSpooler::finish() {
  if (!started()) return std::nullopt;
  closeJobInput(pipeFd_);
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
  // Killed before its input can end, so it never submits what it has.
  ::kill(-lp_.processGroup(), SIGKILL);
  closeJobInput(pipeFd_);
  (void)lp_.kill();
  endJob();
}

void PrintSpooler::endJob() {
  signalInput.store(-1);
  signalGroup.store(-1);
  signalComplete.store(false);
  pipeFd_ = -1;
  complete_ = false;
}

}  // namespace tavir::platform
