# Cross build for 64-bit ARM with Debian's toolchain (g++-aarch64-linux-gnu,
# libc6-dev-arm64-cross): `make program TARGET=aarch64` configures with it.
# Its programs run here under qemu-user, which CMake's tests and the package
# check reach through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)

# Headers and libraries from the cross root only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: a dynamically linked test program finds its loader and libraries in
# the cross root; the static program needs none of them.
find_program(TAVIR_QEMU_AARCH64 qemu-aarch64-static)
if(TAVIR_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVIR_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()

# The Debian package's architecture: CPack would otherwise ask dpkg for the
# host's.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
