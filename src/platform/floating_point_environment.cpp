#include "platform/floating_point_environment.h"

#include <fenv.h>
#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace tavir::platform {

void setFloatingPointEnvironment() {
#if defined(__x86_64__) || defined(__i386__)
  // x87: 64-bit significand, round to nearest, every exception masked.
  fpu_control_t word = _FPU_DEFAULT;
  _FPU_SETCW(word);
#endif
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace tavir::platform
