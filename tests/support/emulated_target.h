#pragma once

#include <limits>

// What differs when the tests run under qemu-user, as the cross builds'
// tests do, and where long double is not the x87 format.
namespace tavir::testing {

#ifdef TAVIR_TESTS_UNDER_EMULATOR
inline constexpr bool underEmulator = true;
#else
inline constexpr bool underEmulator = false;
#endif
// A cross build has no decimal proof program: it compares with MPFR, which
// the cross root lacks, and with the x87's strtold.
inline constexpr const char* noDecimalProofReason =
    "a cross build has no decimal proof program (it compares with MPFR and the x87's strtold)";
// Nor the trigonometry's proof programs, which compare with MPFR.
inline constexpr const char* noTrigonometryProofReason =
    "a cross build has no trigonometry proof programs (they compare with MPFR)";
// qemu-user runs the vfork of posix_spawn as a plain fork: the parent goes
// on before the child has exec'd, so it never learns of a failed exec (it
// sees an exit with status 127) and may signal the child's group before the
// child has made it.
inline constexpr const char* emulatedSpawnReason =
    "under qemu-user, posix_spawn returns before its child has exec'd: no failed exec is reported, and the child's "
    "session may not exist yet";

inline constexpr bool longDoubleIsX87 = std::numeric_limits<long double>::digits == 64;
inline constexpr const char* notX87Reason =
    "the cases are built on the x87 format's long double, which this target's long double is not";

}  // namespace tavir::testing
