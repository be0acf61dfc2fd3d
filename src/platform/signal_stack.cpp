#include "platform/signal_stack.h"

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
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  stack_t stack{};
  stack.ss_sp = signalStack;
  stack.ss_size = signalStackSize;
  ours = ::sigaltstack(&stack, nullptr) == 0;
}

void leaveSignalStack() {
  if (!ours) return;
  stack_t none{};
  none.ss_flags = SS_DISABLE;
  // Refused while a handler runs on it; it then stays, and harms nothing.
  ours = ::sigaltstack(&none, nullptr) != 0;
}

}  // namespace tavir::platform
