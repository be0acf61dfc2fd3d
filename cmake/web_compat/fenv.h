// The web toolchain's <fenv.h> declares its functions in the global
// namespace only; the C++ names beside them.
#pragma once

#include_next <fenv.h>

#ifdef __cplusplus
namespace std {
using ::feclearexcept;
using ::fesetround;
}  // namespace std
#endif
