/*
 * Checks that setFloatingPointEnvironment undoes a changed rounding mode, raised exception flags
 * and, on x86, a reduced x87 precision. The test saves the environment first and puts it back
 * last, so later tests in the process start unchanged.
 */
#include "platform/floating_point_environment.h"

#include <fenv.h>
#include <fpu_control.h>

#include <cmath>

#include <gtest/gtest.h>

namespace tavir::platform {
namespace {

TEST(FloatingPointEnvironment, UndoesAnotherRoundingPrecisionAndRaisedFlags) {
  fenv_t before;
  ASSERT_EQ(::fegetenv(&before), 0);
#if defined(__x86_64__) || defined(__i386__)
  fpu_control_t doublePrecision = (_FPU_DEFAULT & ~_FPU_EXTENDED) | _FPU_DOUBLE;
  _FPU_SETCW(doublePrecision);
#endif
  std::fesetround(FE_UPWARD);
  std::feraiseexcept(FE_INEXACT | FE_OVERFLOW);

  setFloatingPointEnvironment();

  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
#if defined(__x86_64__) || defined(__i386__)
  fpu_control_t word;
  _FPU_GETCW(word);
  EXPECT_EQ(word, _FPU_DEFAULT);
  // A 64-bit significand keeps 2^-63 beside 1; a 53-bit one would drop it.
  volatile long double one = 1.0L;
  volatile long double smallest = std::ldexp(1.0L, -63);
  // The volatile operands force the addition to run under the restored control word instead of
  // being folded at compile time.
  EXPECT_NE(one + smallest, one);
#endif
  ::fesetenv(&before);
}

}  // namespace
}  // namespace tavir::platform
