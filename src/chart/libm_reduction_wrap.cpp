// Linked into the static program with --wrap=__ieee754_rem_pio2l: the C
// library's sinl, cosl, tanl and sincosl then reduce medium-range arguments
// here, and everything else in the library's own way. The results are the
// library's bit for bit over every argument the look angles can reach (see
// tools/reduction_proof.cpp); the build checks that the calls really come
// here (cmake/check_reduction_wrap.cmake).
#include "chart/half_pi_reduction.h"

extern "C" int __real___ieee754_rem_pio2l(long double x, long double* y);

extern "C" int __wrap___ieee754_rem_pio2l(long double x, long double* y) {
  if (tavir::chart::inMediumRange(x)) return tavir::chart::reduceByHalfPi(x, y);
  return __real___ieee754_rem_pio2l(x, y);
}
