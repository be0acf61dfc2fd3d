/*
 * Ignores the break signals until their earlier actions are put back, and sleeps through
 * interruptions.
 */
#include "platform/linux/linux_system_control.h"

#include <cerrno>
#include <ctime>

namespace tavir::platform {

LinuxSystemControl::~LinuxSystemControl() { restoreBreak(); }

void LinuxSystemControl::makeBreakInert() {
  // A second call would save SIG_IGN as the earlier action to restore.
  if (inert_) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &savedInterrupt_);
  ::sigaction(SIGQUIT, &ignore, &savedQuit_);
  inert_ = true;
}

void LinuxSystemControl::restoreBreak() {
  if (!inert_) return;
  ::sigaction(SIGINT, &savedInterrupt_, nullptr);
  ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  inert_ = false;
}

void LinuxSystemControl::pause(std::chrono::milliseconds length) {
  if (length.count() <= 0) return;
  // 1500 ms become 1 s and 500000000 ns.
  timespec remaining{static_cast<std::time_t>(length.count() / 1000),
                     static_cast<long>(length.count() % 1000) * 1000000L};
  // After a signal `remaining` holds the unslept time, which the next round sleeps.
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace tavir::platform
