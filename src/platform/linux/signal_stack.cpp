#include "platform/linux/signal_stack.h"

#include <signal.h>

#include <cstddef>

namespace tavir::platform {
namespace {

// Room for a handler that gives the terminal back and runs the ending-signal
// action, with a wide margin; static, so a small main stack is not touched.
constexpr std::size_t signalStackSize = 64 * 1024;
alignas(64) char signalStack[signalStackSize];
bool ours = false;

}  // namespace

void useSignalStack() {
  if (ours) return;
  stack_t stack{};
  stack.ss_sp = signalStack;
  stack.ss_size = signalStackSize;
  stack_t before{};
  // One call in the usual case, where there was none: the stack before comes
  // back with the change. One that was there is put back at once.
  if (::sigaltstack(&stack, &before) != 0) return;
  ours = before.ss_flags & SS_DISABLE;
  if (!ours) ::sigaltstack(&before, nullptr);
}

void leaveSignalStack() {
  if (!ours) return;
  stack_t none{};
  none.ss_flags = SS_DISABLE;
  // Refused while a handler runs on it; it then stays, and harms nothing.
  ours = ::sigaltstack(&none, nullptr) != 0;
}

}  // namespace tavir::platform
