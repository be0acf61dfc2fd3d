# What every cross target's toolchain file shares: Debian's cross compiler
# for the target's triplet, headers and libraries from its cross root only,
# and the target's programs run here under qemu-user, which CMake's tests
# and the package check reach through CMAKE_CROSSCOMPILING_EMULATOR. A
# target's file sets TAVIR_CROSS_TRIPLET, TAVIR_CROSS_QEMU,
# CMAKE_SYSTEM_PROCESSOR and CPACK_DEBIAN_PACKAGE_ARCHITECTURE (CPack would
# otherwise ask dpkg for the host's), and TAVIR_CROSS_QEMU_CPU where its
# programs must run on one processor model, then includes this.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_CXX_COMPILER ${TAVIR_CROSS_TRIPLET}-g++)
set(CMAKE_C_COMPILER ${TAVIR_CROSS_TRIPLET}-gcc)

# Headers and libraries from the cross root only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVIR_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: a dynamically linked test program finds its loader and libraries in
# the cross root; the static program needs none of them. The processor
# model goes in QEMU_CPU, not -cpu, so that the programs an emulated one
# starts under qemu get it too.
find_program(TAVIR_CROSS_EMULATOR ${TAVIR_CROSS_QEMU})
if(TAVIR_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVIR_CROSS_EMULATOR} -L /usr/${TAVIR_CROSS_TRIPLET})
  if(TAVIR_CROSS_QEMU_CPU)
    list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env QEMU_CPU=${TAVIR_CROSS_QEMU_CPU})
  endif()
endif()
